// An open file of the operating system, read and written in binary: the text
// streams above it make every translation themselves. Two kinds over one
// retry loop: a standard stream of the console, and a data file opened by
// name, which alone is locked, emptied, taken back to whole lines, synced
// and watched.
#ifndef FRAME_OS_FILE_H_
#define FRAME_OS_FILE_H_

#include <cstddef>
#include <string>

#include "byte_channel.h"
#include "system.h"

// Whether two files are one, as far as the system can tell.
enum class Same_identity { no, yes, cannot_tell };

// Each call that can fail answers with the system's Status, its cause kept.
class Os_file : public Byte_source, public Byte_sink {
 public:
  Os_file(const Os_file&) = delete;
  Os_file& operator=(const Os_file&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

  // What this file is, learnt from the system once; fails when it could not
  // tell. A file that is not open is Kind::none.
  Status describe(System::File_info& info) const;
  // A device is never one of the data files, whatever names lead to it,
  // and no file is no data file.
  static bool never_a_data_file(const System::File_info& info);
  // Whether two descriptions are of one data file.
  static bool same_identity(const System::File_info& one,
                            const System::File_info& other);
  // Whether both are open on one file, whatever names led to it.
  Same_identity same_identity_as(const Os_file& other) const;

  // Made again after a signal, and after a wait while the descriptor is not
  // ready, so that neither is taken for the end or an error.
  Status read_some(char* buffer, std::size_t size) override;
  // Every byte, in as many writes as the system takes.
  Status write_all(const char* data, std::size_t size) override;

 protected:
  Os_file(System& system, int fd) : system_(system), fd_(fd) {}
  ~Os_file() override = default;

  System& system_;
  int fd_;
  // What describe() learnt, once.
  mutable System::File_info info_;
  mutable bool described_ = false;

  // What write_all() does, made in the caller's own frame: on some systems
  // each call still open when a system call returns costs a guess that
  // fails, and a data file's write adds its own.
  Status write_every_byte(const char* data, std::size_t size);

 private:
  template <typename Call>
  Status until_done(bool for_writing, Call call);
};

// A standard stream of the console, switched to binary where the system
// would translate. It is never closed by this object.
class Standard_stream final : public Os_file {
 public:
  Standard_stream(System& system, System::Stream which);

  // False when nothing can ever be read here: a closed standard stream, one
  // open for writing only, or a directory.
  bool can_read() const;
};

// A data file of the current directory, opened by name. It learns what it
// is as it opens: a file that cannot be described does not open, and
// neither does a folder opened for reading.
class Named_file final : public Os_file {
 public:
  // For reading, an existing file; for writing, created if missing, and
  // emptied only by lock_and_empty(). See is_open().
  Named_file(System& system, const char* name, System::Access access);
  ~Named_file() override;

  // Why the file did not open; done when it did.
  const Status& open_failure() const { return open_failure_; }

  // Makes a file opened for reading this run's own: locks it against
  // writers (never against other readers) until it is closed, and keeps
  // what it is now, to tell at its end whether it changed under the run.
  // Fails (held) when a writer holds it.
  Status lock_for_reading();

  // Makes a file opened for writing this run's own: locks it against
  // readers and writers until it is closed, then empties it. Fails, with
  // the file unchanged, when another run reads or writes it (held), or
  // when it could not be emptied. A device or a pipe has nothing to empty.
  Status lock_and_empty();

  // False when a file locked for reading is no longer what it was when it
  // was locked: another program wrote or cut it while it was read.
  bool was_read_whole() override;

  // A write that fails part way (a full disk) is taken back to the last
  // whole_up_to_here(), so that the file keeps whole lines.
  Status write_all(const char* data, std::size_t size) override;
  // A line that takes several writes to a regular file holds back the
  // signals that end the program until it is whole (whole_up_to_here()).
  void line_goes_on() override;
  // After sync_every_line(), each whole line is also synced here.
  Status whole_up_to_here() override;

  // Puts what was written on stable storage, and the new file's name too
  // when this open created it; a device or a pipe needs nothing.
  Status sync();
  // From now on, what was written is put on stable storage at every end of
  // a line too, so that a power cut keeps every line written before it.
  void sync_every_line() { syncs_every_line_ = true; }

  // Closing twice does nothing.
  Status close();

 private:
  bool is_regular() const { return info_.kind == System::Kind::regular; }
  void let_signals_go();

  Status open_failure_;
  std::string new_entry_;  // made by this open; set while fd_ is opened
  bool watched_ = false;   // compared with info_ at its end
  bool holding_ = false;   // the signals that end the program
  long long written_ = 0;  // bytes written
  long long whole_ = 0;    // of those, the ones up to the last whole line
  long long synced_ = 0;   // of those, the ones on stable storage
  bool syncs_every_line_ = false;
};

#endif  // FRAME_OS_FILE_H_
