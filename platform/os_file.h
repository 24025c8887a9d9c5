// An open file of the operating system, read and written in binary: the text
// streams above it make every translation themselves.
#ifndef PLATFORM_OS_FILE_H_
#define PLATFORM_OS_FILE_H_

#include <cstddef>
#include <string>

#include "byte_channel.h"
#include "os_calls.h"

// Whether two files are one, as far as the system can tell.
enum class Sameness { different, same, unknown };

// Each call that can fail answers with the system's os_calls::Status; the byte
// endpoints' reads and writes answer as the text streams over them expect.
class Os_file : public Byte_source, public Byte_sink {
 public:
  // Opens the file `name` of the current directory on `system`: for
  // reading, an existing file; for writing, created if missing, and emptied
  // only by take_for_writing(). See is_open().
  Os_file(os_calls::System& system, const char* name, os_calls::Access access);
  // Takes over a standard stream, switched to binary where the system would
  // translate. It is never closed by this object.
  Os_file(os_calls::System& system, os_calls::Stream which);
  ~Os_file() override;

  Os_file(const Os_file&) = delete;
  Os_file& operator=(const Os_file&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // True when this is a terminal (an interactive console).
  bool is_terminal() const;
  // False when nothing can ever be read here: a closed standard stream, one
  // open for writing only, or a directory.
  bool can_read() const;

  // What this file is, learnt from the system once; fails when it could not
  // tell. A file that is not open is Kind::none.
  os_calls::Status describe(os_calls::File_info& info) const;
  // A device is never one of the data files, whatever names lead to it,
  // and no file is no data file.
  static bool never_a_data_file(const os_calls::File_info& info);
  // Whether two descriptions are of one data file.
  static bool same_file(const os_calls::File_info& one,
                        const os_calls::File_info& other);

  // Whether both are open on one file, whatever names led to it.
  Sameness same_file_as(const Os_file& other) const;

  // Makes a file opened for reading this run's own: locks it against
  // writers (never against other readers) until it is closed, and keeps
  // what it is now, to tell at its end whether it changed under the run.
  // Fails (held) when a writer holds it, or when the system could not tell
  // what it is.
  os_calls::Status take_for_reading();

  // Makes a file opened for writing this run's own: locks it against
  // readers and writers until it is closed, then empties it. Fails, with
  // the file unchanged, when another run reads or writes it (held), or
  // when it could not be emptied.
  os_calls::Status take_for_writing();

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override;
  // False when a file taken for reading is no longer what it was when it
  // was taken: another program wrote or cut it while it was read.
  bool ended_whole() override;

  // A write that fails part way (a full disk) is taken back, in a file opened
  // by name, to the last mark_whole(), so that the file keeps whole lines.
  bool write_all(const char* data, std::size_t size) override;
  // A line that takes several writes to a file taken for writing holds back
  // the signals that end the program until it is whole (mark_whole()).
  void line_goes_on() override;
  void mark_whole() override;

  // Puts what was written on stable storage, and the new file's name too
  // when this open created it; a device or a standard stream needs nothing.
  os_calls::Status sync();

  // Closes a file opened by name. Closing twice, or closing a standard
  // stream, does nothing.
  os_calls::Status close();

  int descriptor() const { return fd_; }

 private:
  template <typename Call>
  os_calls::Status until_done(bool for_writing, Call call);
  bool is_regular() const;
  void let_signals_go();

  os_calls::System& system_;
  std::string new_entry_;  // made by this open; set while fd_ is opened
  int fd_ = -1;
  bool opened_by_name_ = false;       // and so this object's to close
  mutable os_calls::File_info info_;  // what describe() learnt
  mutable bool described_ = false;
  bool watched_ = false;   // compared with info_ at its end
  bool holding_ = false;   // the signals that end the program
  long long written_ = 0;  // bytes written to a file opened by name
  long long whole_ = 0;    // of those, the ones up to the last mark_whole()
};

#endif  // PLATFORM_OS_FILE_H_
