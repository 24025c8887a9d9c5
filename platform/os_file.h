// An open file of the operating system, read and written in binary: the text
// streams above it make every translation themselves.
#ifndef PLATFORM_OS_FILE_H_
#define PLATFORM_OS_FILE_H_

#include <cstddef>

#include "byte_channel.h"
#include "os_calls.h"

using Sameness = os_calls::Sameness;

class Os_file : public Byte_source, public Byte_sink {
 public:
  // read: an existing file, for reading only; write: for writing only,
  // created if missing, and emptied only by take_for_writing().
  using Mode = os_calls::Access;
  using Standard = os_calls::Stream;

  // Opens the file `name` in the current directory; see is_open().
  Os_file(const char* name, Mode mode);
  // Takes over a standard stream, switched to binary where the system would
  // translate. It is never closed by this object.
  explicit Os_file(Standard which);
  ~Os_file() override;

  Os_file(const Os_file&) = delete;
  Os_file& operator=(const Os_file&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // True when this is a terminal (an interactive console).
  bool is_terminal() const;
  // Whether both are open on one file, whatever names led to it; a file
  // that is not open is none.
  Sameness same_file_as(const Os_file& other) const;
  // The same for the file that `name` leads to, which need not be open.
  Sameness same_file_as(const char* name) const;

  // Makes a file opened for writing this run's own: locks it against a
  // second writer (never against readers) until it is closed, then empties
  // it. Returns false, with the file unchanged, when another run is writing
  // it, or when it could not be emptied.
  bool take_for_writing();

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override;
  // A write that fails part way (a full disk) is taken back, in a file opened
  // by name, to the last mark_whole(), so that the file keeps whole lines.
  bool write_all(const char* data, std::size_t size) override;
  void mark_whole() override { whole_ = written_; }

  // Puts what was written on stable storage, and the new file's name too
  // when this open created it. Returns false when the system reports a
  // failure; a device or a standard stream needs nothing.
  bool sync();

  // Closes a file opened by name; returns false when the system reports a
  // failure. Closing twice, or closing a standard stream, does nothing.
  bool close();

  int descriptor() const { return fd_; }

 private:
  template <typename Call>
  std::ptrdiff_t until_done(bool for_writing, Call call);

  const char* name_ = nullptr;  // of a file opened by name
  bool created_ = false;        // by this open; set while fd_ is opened
  int fd_ = -1;
  bool owned_ = false;
  long long written_ = 0;  // bytes written to a file opened by name
  long long whole_ = 0;    // of those, the ones up to the last mark_whole()
};

#endif  // PLATFORM_OS_FILE_H_
