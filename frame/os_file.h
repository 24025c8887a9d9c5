// An open file of the operating system, read and written in binary: the text
// streams above it make every translation themselves. A standard stream of
// the console, and the data files opened by name, one class for each role:
// the input, which is locked against writers and watched, and the output,
// which is locked, emptied, taken back to whole lines and synced. What a
// data file is (a regular file, or a device or a pipe that is none of
// this) is learnt once, at its open, and chooses the object that it opens
// as; no call asks again.
#ifndef FRAME_OS_FILE_H_
#define FRAME_OS_FILE_H_

#include <cstddef>
#include <memory>
#include <string>

#include "byte_channel.h"
#include "letters.h"
#include "system.h"

// Whether two files are one, as far as the system can tell.
enum class Same_identity { no, yes, cannot_tell };

// Each call that can fail answers with the system's Status, its cause kept.
// An open file reads or writes, as its role says: an input is a
// Byte_source and has no write, an output a Byte_sink and has no read.
class Os_file {
 public:
  // What the system told of a file when its object was made.
  struct Description {
    Status described;
    Files::File_info info;
  };

  Os_file(const Os_file&) = delete;
  Os_file& operator=(const Os_file&) = delete;

  int descriptor() const { return fd_; }

  // What this file is, as the system told when the object was made; fails
  // when it could not tell. A closed standard stream is Kind::none.
  Status describe(Files::File_info& info) const;
  // A device is never one of the data files, whatever names lead to it,
  // and no file is no data file.
  static bool is_a_device(const Files::File_info& info);
  // Whether two descriptions are of one data file.
  static bool same_identity(const Files::File_info& one,
                            const Files::File_info& other);
  // Whether both are open on one file, whatever names led to it.
  Same_identity same_identity_as(const Os_file& other) const;

 protected:
  Os_file(Files& files, int fd, const Description& description)
      : files_(files),
        fd_(fd),
        described_(description.described),
        info_(description.info) {}
  virtual ~Os_file() = default;

  // A read, made again after a signal, and after a wait while the
  // descriptor is not ready, so that neither is taken for the end or an
  // error; and every byte of a write, in as many writes as the system
  // takes. Both are made in the caller's own frame, each role's read_some()
  // or write_all(): on some systems each call still open when a system call
  // returns costs a guess that fails, and a data file's write adds its own.
  Status read_here(char* buffer, std::size_t size);
  Status write_every_byte(const char* data, std::size_t size);

  // Makes `call` again after a signal, and after a wait while the
  // descriptor is not ready.
  template <typename Call>
  Status until_done(bool for_writing, Call call);

  Files& files_;
  const int fd_;
  const Status described_;
  const Files::File_info info_;
};

// Standard input, read in binary where the system would translate, and
// described as it is made. It is never closed by this object.
class Standard_input final : public Os_file, public Byte_source {
 public:
  explicit Standard_input(Files& files);

  // False when nothing can ever be read here: a closed standard stream, one
  // open for writing only, or a directory.
  bool can_read() const;

  Status read_some(char* buffer, std::size_t size) override;
};

// Standard output or standard error, written in binary where the system
// would translate, and described as it is made. It is never closed by this
// object.
class Standard_output final : public Os_file, public Byte_sink {
 public:
  // `which` is Files::Stream::output or Files::Stream::error.
  Standard_output(Files& files, Files::Stream which);

  Status write_all(const char* data, std::size_t size) override;
  // Nothing of a console's output is taken back: the line end's write is
  // the whole call.
  int write_line_end(const char* data, std::size_t size,
                     Status& failure) override;
};

// A data file of the current directory, opened by name; closed at the
// latest when the object goes.
class Named_file : public Os_file {
 public:
  ~Named_file() override;

  // Closing twice does nothing.
  Status close();

 protected:
  Named_file(Files& files, int fd, const Files::File_info& info)
      : Os_file(files, fd, {Status::done(), info}) {}

  // A regular file's close lets go of the signals its last line held.
  virtual void before_close() {}

 private:
  bool closed_ = false;
};

// The data file that a run reads.
class Input_file : public Named_file, public Byte_source {
 public:
  // Opens the existing file `name` for reading into `file`, which is set
  // only when it opened. A file that cannot be described does not open,
  // and neither does a folder.
  static Status open(Files& files, const char* name,
                     std::unique_ptr<Input_file>& file);

  Status read_some(char* buffer, std::size_t size) override;

  // Hands `scan` every byte of a regular file as it is now, from its start
  // to its end or to a byte 26, which ends a list, read at offsets of its
  // own so that the run's reading is left where it was: a list's kind is
  // told from all of it before it is used. A device or a pipe, which cannot
  // be read twice, hands none.
  virtual Status scan_text(Text_kind_scan& scan) = 0;

  // Makes the file this run's own: locks a regular file against writers
  // (never against other readers) until it is closed. Fails (held) when a
  // writer holds it, or with the cause when the system refused the lock
  // for a cause of its own; a file system that gives no locks lets the run
  // go on. A device or a pipe has nothing to lock.
  virtual Status lock_for_reading() = 0;

 protected:
  using Named_file::Named_file;
};

// The data file that a run writes.
class Output_file : public Named_file, public Byte_sink {
 public:
  // Opens `name` for writing into `file`, which is set only when it opened:
  // created if missing, and emptied only by lock_and_empty(). A file that
  // cannot be described does not open. A line that takes several writes
  // holds back the signals of `process` that end the program until it is
  // whole.
  static Status open(Files& files, Process& process, const char* name,
                     std::unique_ptr<Output_file>& file);
  // The same for a new file, made by this open: it fails (EEXIST) when the
  // name is taken, by a link too. Its sync() puts its bytes on stable
  // storage, not its name, which is to be replaced (Files::replace_file()).
  static Status create_new(Files& files, Process& process, const char* name,
                           std::unique_ptr<Output_file>& file);

  Status write_all(const char* data, std::size_t size) override;

  // Makes the file this run's own: locks a regular file against readers
  // and writers until it is closed. Fails, with the file unchanged, when
  // another run reads or writes it (held), or when the system refused the
  // lock for a cause of its own; a file system that gives no locks lets the
  // run go on. A device or a pipe has nothing to lock.
  virtual Status lock() = 0;
  // Empties a regular file; a device or a pipe has nothing to empty.
  virtual Status empty() = 0;
  // Both, in that order: fails, with the file unchanged, when the lock
  // does, or with the emptying's cause.
  Status lock_and_empty();

  // Whether this is a regular file that held bytes when it was opened.
  virtual bool holds_bytes() const = 0;
  // Keeps a copy of the regular file `name`, which this object is open on,
  // as `kept`: its bytes, read through a descriptor of their own, go to a
  // new file `made` (never one that a link leads to) with this file's
  // permissions, which is synced and then takes the name `kept` in one
  // step, replacing what it named. Fails, with `made` gone again and `kept`
  // as it was, when any of that fails, or when `name` no longer leads to
  // this very file.
  virtual Status keep_copy(const char* name, const char* made,
                           const char* kept) = 0;

  // Puts what was written on stable storage, and the new file's name too
  // when this open created it; a device or a pipe needs nothing.
  virtual Status sync() = 0;

  // From now on, what was written is put on stable storage at every end of
  // a line too, so that a power cut keeps every line written before it.
  virtual void sync_every_line() = 0;

 protected:
  using Named_file::Named_file;

 private:
  static Status open_as(Files& files, Process& process, const char* name,
                        Files::Access access,
                        std::unique_ptr<Output_file>& file);
};

#endif  // FRAME_OS_FILE_H_
