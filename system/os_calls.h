// The few system calls under Os_file and the console, as one object that
// the frame is handed: the real system's (this_system(), one implementation
// per system) or one in memory that a test makes. Each call works on a
// runtime descriptor and translates no byte, and each one that can fail
// answers with a Status; questions (is this a terminal?) answer yes or no.
//
// What Os_file builds on them, and what each implementation must keep:
// - A descriptor opened here never takes the place of a standard stream, and
//   is not inherited by another program.
// - read_some() and write_some() report a signal or a descriptor that is not
//   ready apart from a failure: Os_file makes the call again (after
//   wait_until_ready()), so that neither is ever taken as the end or as an
//   error.
// - write_some() may move fewer bytes than asked (a disk that fills up moves
//   what fits, the next write fails); Os_file writes on from there, and on a
//   failure calls truncate_to() with the size the file had at the last end
//   of a line (Os_file::mark_whole()), so that the file keeps whole lines
//   only, whatever the number of writes the line took.
// - Only Status::Code::held keeps a run from a file; a lock that is not
//   there lets it go on. Os_file alone decides what a file is: it locks,
//   empties, syncs and watches regular files only, never a device or a pipe.
// - Nothing here empties a file but empty_file(), and that only after the
//   comparisons of describe() and lock_file() let the run have it.
// - sync_file() comes after the last write and before close_file(); a
//   failure of either is the file's write error.
#ifndef SYSTEM_OS_CALLS_H_
#define SYSTEM_OS_CALLS_H_

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

#include "byte_channel.h"

namespace os_calls {

// How a call of the system ended: the one shape of every answer that can
// fail, from the system call up to Os_file.
struct Status {
  enum class Code {
    done,         // as asked; a read or a write moved `moved` bytes, and a
                  // read of none is the end of the input
    interrupted,  // by a signal, before anything moved: make it again
    not_ready,    // someone made the descriptor non-blocking: wait, then again
    held,         // a lock that another process holds against this one
    no_locks,     // no lock is to be had (a file system that gives none)
    failed,       // an error of the file, the device or the system
  };
  Code code = Code::done;
  std::size_t moved = 0;

  bool ok() const { return code == Code::done; }
};

inline Status done(std::size_t moved = 0) {
  return {Status::Code::done, moved};
}
inline Status failed() { return {Status::Code::failed, 0}; }
inline Status done_if(bool succeeded) { return succeeded ? done() : failed(); }

enum class Access {
  read,   // an existing file, for reading only
  write,  // for writing only, created if missing, never emptied at open
};

enum class Stream { input, output, error };

// The runtime's descriptor of a standard stream: the same on every system.
constexpr int descriptor_of(Stream which) {
  return which == Stream::input ? 0 : which == Stream::output ? 1 : 2;
}

// What kind of file a descriptor or a name leads to.
enum class Kind {
  none,     // a closed descriptor, or a name that leads to no file
  regular,  // the only kind that is locked, emptied, synced and watched
  directory,
  device,  // read and written at once without loss, never a data file:
           // a character device (a terminal, a null or a full one); on
           // Windows, any handle that is not a disk file
  other,   // a pipe, a FIFO or a socket
};

// What the system tells of a file: its kind, which file it is (`volume`
// and `number` together), and, to tell whether it changed, its size, the
// time it was last written and the time its contents or entry last changed,
// in the system's own unit. A program can set the time of the last write
// back, but not the time of the change, which the system sets itself.
struct File_info {
  Kind kind = Kind::none;
  unsigned long long volume = 0;
  unsigned long long number = 0;
  long long size = 0;
  long long modified = 0;
  long long changed = 0;
};

// A lock for a reader, which keeps out writers only, or for a writer, which
// keeps out readers and writers.
enum class Lock_mode { shared, exclusive };

class System {
 public:
  virtual ~System() = default;

  // Sets up the process for a run, once, before any file is opened: a write
  // beyond a file-size limit, or to a reader that has gone, then fails as a
  // full disk does instead of ending the program.
  virtual void prepare_process() = 0;

  // Opens a file by name in binary into `fd`; a directory may open (Os_file
  // refuses it for reading). A file opened for writing is created if
  // missing but not emptied (see empty_file()): when the name is a link to
  // a file not there yet, in the folder that the link leads to. `new_entry` is
  // then the path of the entry that this open created, where the system needs
  // it synced (see sync_file()), else empty.
  virtual Status open_file(const char* name, Access access, int& fd,
                           std::string& new_entry) = 0;

  // How the system's own text files end a line: LF on POSIX, CR LF on
  // Windows. The console dialogue and the data files keep CR LF everywhere.
  virtual const char* line_end() const = 0;

  // Switches a standard stream's descriptor to binary, where the system
  // would translate its bytes.
  virtual void use_binary(int fd) = 0;

  virtual bool is_terminal(int fd) = 0;

  // Whether `fd` can give the answers: false for a closed descriptor or
  // one open for writing only (Os_file refuses a directory itself). A file
  // at its end can still be read (it gives the end).
  virtual bool can_read(int fd) = 0;

  // Describes the file that `fd` is open on; fails when the system could
  // not tell. A closed descriptor is Kind::none.
  virtual Status describe(int fd, File_info& info) = 0;

  // The same for the file that `name` leads to now, without opening it for
  // reading or writing (so that it works where that is refused); a name
  // that leads to no file is Kind::none. Fails when the name could not be
  // looked up (a link loop, a folder that may not be searched, a name too
  // long).
  virtual Status describe_named(const char* name, File_info& info) = 0;

  // Takes an advisory lock on a regular file, which lasts until the
  // descriptor is closed; only other runs of the programs ask for it. Done,
  // held by another process, or no_locks.
  virtual Status lock_file(int fd, Lock_mode mode) = 0;

  // Empties a regular file, which Os_file alone asks for.
  virtual Status empty_file(int fd) = 0;

  // One read(2) or write(2); done, it tells the bytes moved. A write may
  // move fewer bytes than asked. A read of nothing from a terminal out of
  // line mode (left with no minimum by a caller) is no end but a key not
  // come yet: not_ready, unless the terminal hung up.
  virtual Status read_some(int fd, char* buffer, std::size_t size) = 0;
  virtual Status write_some(int fd, const char* data, std::size_t size) = 0;

  // Waits until a non-blocking descriptor can be read (or written), for
  // ever or up to `milliseconds`: not_ready when that time ran out first.
  static constexpr int forever = -1;
  virtual Status wait_until_ready(int fd, bool for_writing,
                                  int milliseconds) = 0;

  // Cuts a file back to `size` bytes.
  virtual Status truncate_to(int fd, long long size) = 0;

  // Holds back every signal that can be held, all that may end a program
  // among them (an interrupt, a hang-up, a termination, a real-time signal;
  // on Windows Ctrl+C and Ctrl+Break) until release_ending_signals(), while
  // a line that takes several writes goes out: one that comes meanwhile
  // takes effect then, with the line whole. The two always come in pairs.
  virtual void hold_ending_signals() = 0;
  virtual void release_ending_signals() = 0;

  // Puts what was written to a regular file (Os_file syncs no other kind)
  // on stable storage; with `new_entry` (not empty), also the directory
  // entry of that path, which this open created.
  virtual Status sync_file(int fd, const std::string& new_entry) = 0;

  virtual Status close_file(int fd) = 0;

  // Waits for one key press on the console whose standard input is the
  // descriptor `input`, read as the text stream `in`, and whose output is
  // `out`. A key read past `in` is read from `keys`, the same input's bytes
  // with its signals and waits already handled. Returns at once when that
  // input has already ended.
  virtual void pause_console(int input, Byte_source& keys, std::istream& in,
                             std::ostream& out) = 0;

  // While the answers are read from the console whose standard input is
  // `input`, makes Enter end a line on a terminal whatever modes the caller
  // left (line mode, CR taken for a line end), and nothing else; the
  // caller's modes come back at release_line_mode(), and before a signal
  // ends or stops the program. Nothing changes for an input that is no
  // terminal. A release without a hold does nothing.
  virtual void hold_line_mode(int input) = 0;
  virtual void release_line_mode() = 0;

  // True when the program is alone on a console of its own that is also
  // its input (a Windows program started from Explorer): its window closes
  // when the program ends, so a failure message must wait for a key to be
  // read. Never on a terminal of POSIX, which stays open after the program.
  virtual bool console_closes_at_the_end(int input) = 0;
};

// The system that this program runs on; what main hands the frame.
System& this_system();

}  // namespace os_calls

#endif  // SYSTEM_OS_CALLS_H_
