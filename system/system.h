// The few system calls under the files, the console and its terminal, in
// three roles, each an interface of its own that a caller takes alone: the
// files (Os_file), the terminal (the console's modes, its width, and the
// keys that the pause reads) and the process (its start, its signals, its
// conventions, and the console it runs in: whether the system pauses its
// own way, whether the window closes with the program, its code pages). A
// System is all three, as the real system's (this_system(), one implementation
// per system) and one in memory that a test makes both are. Each call works on
// a runtime descriptor and translates no byte, and each one that can fail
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
//   of a line (Byte_sink::whole_up_to_here()), so that the file keeps whole
//   lines only, whatever the number of writes the line took.
// - A lock that another process holds (Status::Code::held), or one refused
//   for any cause but "this file system gives no locks" (no_locks), keeps a
//   run from a file; a lock that is not there lets it go on. Os_file alone
//   decides what a file is: it locks, empties, syncs and watches regular
//   files only, never a device or a pipe.
// - Nothing here empties a file but empty_file(), and that only after the
//   comparisons of describe() and lock_file() let the run have it.
// - sync_file() comes after the last write and before close_file(); a
//   failure of either is the file's write error.
// - The frame alone decides which modes a terminal gets, and when; here
//   they are read, set, kept and put back. Only a signal handler, where the
//   frame cannot run, puts kept modes back by itself.
#ifndef SYSTEM_SYSTEM_H_
#define SYSTEM_SYSTEM_H_

#include <cstddef>
#include <string>

#include "status.h"

// The files: opened by name, described, locked, read, written, waited
// on, emptied, cut back, synced, closed, removed and replaced.
class Files {
 public:
  enum class Access {
    read,        // an existing file, for reading only
    write,       // for writing only, created if missing, never emptied at open
    create_new,  // a new file for writing only: the open fails (EEXIST) when
                 // the name is taken, by a link too, which is never followed
  };

  enum class Stream { input, output, error };

  // The runtime's descriptor of a standard stream: the same on every system.
  static constexpr int descriptor_of(Stream which) {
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

  // A time of a file as the system keeps it: whole seconds from its epoch
  // and the part of a second in its own unit, kept apart so that a time of
  // any year, however far from the epoch, is held without overflow.
  struct File_time {
    long long seconds = 0;
    long long fraction = 0;
  };
  static bool same_time(const File_time& one, const File_time& other) {
    return one.seconds == other.seconds && one.fraction == other.fraction;
  }

  // What the system tells of a file: its kind, which file it is (`volume`
  // and `number` together), and, to tell whether it changed, its size, the
  // time it was last written and the time its contents or entry last
  // changed. A program can set the time of the last write back, but not the
  // time of the change, which the system sets itself.
  struct File_info {
    Kind kind = Kind::none;
    unsigned long long volume = 0;
    unsigned long long number = 0;
    long long size = 0;
    File_time modified;
    File_time changed;
    // Who may read and write it, as POSIX's bits (0644, say); 0 where the
    // system keeps no such bits for a file (Windows: its folder's rights).
    unsigned permissions = 0;
  };

  // A lock for a reader, which keeps out writers only, or for a writer, which
  // keeps out readers and writers.
  enum class Lock_mode { shared, exclusive };

  virtual ~Files() = default;

  // Opens a file by name in binary into `fd`; a directory may open (Os_file
  // refuses it for reading). A file opened for writing is created if
  // missing but not emptied (see empty_file()): when the name is a link to
  // a file not there yet, in the folder that the link leads to. `new_entry` is
  // then the path of the entry that this open created, where the system needs
  // it synced (see sync_file()), else empty.
  virtual Status open_file(const char* name, Access access, int& fd,
                           std::string& new_entry) = 0;

  // Switches a standard stream's descriptor to binary, where the system
  // would translate its bytes.
  virtual void use_binary(int fd) = 0;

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
  // held by another process, no_locks where the file system gives none,
  // or failed for any other cause.
  virtual Status lock_file(int fd, Lock_mode mode) = 0;

  // Empties a regular file, which Os_file alone asks for.
  virtual Status empty_file(int fd) = 0;

  // One read(2) or write(2); done, it tells the bytes moved. A write may
  // move fewer bytes than asked. A read of nothing from a terminal out of
  // line mode (left with no minimum by a caller) is no end: no key has been
  // pressed yet, which is not_ready, unless the terminal hung up.
  virtual Status read_some(int fd, char* buffer, std::size_t size) = 0;
  virtual Status write_some(int fd, const char* data, std::size_t size) = 0;

  // One pread(2): reads up to `size` bytes of a regular file from `offset`
  // on, whatever its position, which stays where it was. Done, it tells the
  // bytes moved, none at the file's end. What an input gave is read again
  // here at its end, to tell whether the file still holds it.
  virtual Status read_at(int fd, long long offset, char* buffer,
                         std::size_t size) = 0;

  // Waits, for as long as it takes, until a non-blocking descriptor can be
  // read (or written).
  virtual Status wait_until_ready(int fd, bool for_writing) = 0;

  // Cuts a file back to `size` bytes.
  virtual Status truncate_to(int fd, long long size) = 0;

  // Puts what was written to a regular file (Os_file syncs no other kind)
  // on stable storage; with `new_entry` (not empty), also the directory
  // entry of that path, which this open created.
  virtual Status sync_file(int fd, const std::string& new_entry) = 0;

  virtual Status close_file(int fd) = 0;

  // Removes the name `name` from its folder: the file, or the link, that
  // it is; never what a link leads to. A name that is not there is done;
  // where one was removed, the folder's change is put on stable storage.
  virtual Status remove_file(const char* name) = 0;

  // Gives the file named `from` the name `to` in the same folder, in one
  // step that replaces whatever `to` named (a link is replaced, never
  // followed), and puts the folder's change on stable storage: after a
  // power cut `to` names the old file or the new one, whole. `from` is
  // closed.
  virtual Status replace_file(const char* from, const char* to) = 0;

  // Gives the file that `fd` is open on the permission bits `permissions`,
  // as File_info tells them; nothing where the system keeps none.
  virtual Status set_permissions(int fd, unsigned permissions) = 0;

  // Copies up to `size` bytes from the position of `from` to that of `to`,
  // both regular files, within the system and with no buffer of the
  // caller's (copy_file_range), both positions moving on. Done, it tells
  // the bytes moved, none at the end of `from`. Fails with ENOSYS, before
  // any byte moved, where the system cannot copy between these two files
  // itself: the caller copies through a buffer of its own.
  virtual Status copy_some(int from, int to, std::size_t size) = 0;
};

// The console's terminal: whether a descriptor is one, its modes, a read
// that waits a limited time, and what was typed ahead.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Whether `fd` is a terminal (on Windows, a console).
  virtual bool is_terminal(int fd) = 0;

  // How many columns a line of the terminal `fd` has (on Windows, the
  // console's buffer); 0 where `fd` is no terminal or its width cannot be
  // told.
  virtual int terminal_columns(int fd) = 0;

  // The modes of a terminal that the frame sets, for the answers and for
  // the pause's key; every other mode is kept as the terminal has it.
  struct Terminal_modes {
    bool line_mode = true;       // a read gives a whole line, edited
    bool echo = true;            // what is typed is shown
    bool cr_read_as_lf = true;   // Enter's CR comes as a line end
    bool cr_dropped = false;     // a CR is dropped
    bool lf_read_as_cr = false;  // an LF comes as a CR
    int fewest_bytes = 1;        // out of line mode, a read waits for as many
    int wait_tenths = 0;         // or that many tenths of a second after one
  };

  // The modes of the terminal `fd`; fails when it is no terminal.
  virtual Status terminal_modes(int fd, Terminal_modes& modes) = 0;
  virtual Status set_terminal_modes(int fd, const Terminal_modes& modes) = 0;

  // Keeps the modes that the terminal `fd` has now, all of them, to be put
  // back at put_back_terminal_modes(), and before a signal ends or stops the
  // program: then the modes it had at the signal come back if it is
  // continued. One terminal at a time; a second keep replaces the first.
  virtual Status keep_terminal_modes(int fd) = 0;
  // Puts the kept modes back and lets signals take their own course again;
  // nothing when none are kept.
  virtual Status put_back_terminal_modes() = 0;

  // Reads what the terminal `fd` has to give, waiting up to `milliseconds`
  // for it: not_ready (EAGAIN) when nothing came in that time.
  virtual Status read_within(int fd, char* buffer, std::size_t size,
                             int milliseconds) = 0;
  // Throws away what was typed on the terminal `fd` and not read yet.
  virtual Status discard_typed_ahead(int fd) = 0;
};

// The process: its start, the signals that end it, the system's
// conventions, and the console that it runs in.
class Process {
 public:
  virtual ~Process() = default;

  // Sets up the process for a run, once, before any file is opened: a write
  // beyond a file-size limit, or to a reader that has gone, then fails as a
  // full disk does instead of ending the program.
  virtual void prepare_process() = 0;

  // How the system's own text files end a line: LF on POSIX, CR LF on
  // Windows. The console dialogue and the data files keep CR LF everywhere.
  virtual const char* line_end() const = 0;

  // The option that asks a program of this system for help, beside "--help"
  // and "-h": "/?" on Windows; nullptr where there is none of its own.
  virtual const char* own_help_option() const = 0;

  // The runtime's number (errno) nearest to the cause of `failure`, by
  // which the frame tells the operator what went wrong: the number itself
  // for the runtime's own; for the system's own, the runtime's nearest (on
  // Windows, ERROR_DISK_FULL is ENOSPC); 0 for a Found_by_program or where
  // none is near. A quota that is used up is a full disk (EDQUOT is ENOSPC;
  // on Windows, ERROR_DISK_QUOTA_EXCEEDED).
  virtual int runtime_error_of(const Status& failure) const = 0;

  // Holds back every signal that can be held, all that may end a program
  // among them (an interrupt, a hang-up, a termination, a real-time signal:
  // on Linux those that its table of signals says are held; on Windows
  // Ctrl+C and Ctrl+Break) until release_ending_signals(), while
  // a line that takes several writes goes out: one that comes meanwhile
  // takes effect then, with the line whole. The two always come in pairs.
  virtual void hold_ending_signals() = 0;
  virtual void release_ending_signals() = 0;

  // From now on, a signal that ends the program (Ctrl+C, a hang-up, a
  // termination; on Windows Ctrl+C, Ctrl+Break and a closed window) first
  // writes `words` (`size` bytes) on standard error, as they stand; none
  // once they are nullptr. The words must last until they are replaced.
  virtual void say_when_ended(const char* words, std::size_t size) = 0;

  // Whether the system paused its own way, with its own prompt and key,
  // where it has one (Windows: the command interpreter's "pause"): asked
  // once, at the pause; false where the frame pauses itself.
  virtual bool paused_own_way() = 0;

  // True when the program is alone on a console of its own that is also
  // its input (a Windows program started from Explorer): its window closes
  // when the program ends, so a failure message must wait for a key to be
  // read. Never on a terminal of POSIX, which stays open after the program.
  virtual bool console_closes_at_the_end(int input) = 0;

  // The code page that the console reads and writes text in for a run: the
  // system's ANSI one for a list of single bytes, UTF-8 for a list saved as
  // UTF-8, so that a name shows as it was saved.
  enum class Code_page { ansi, utf8 };
  // Has the console read and write `page` (Windows: its output and input
  // code pages), keeping those it had to be put back. Fails, with nothing
  // changed, where the console cannot (there is none); a system whose
  // terminal takes the bytes as they are has nothing to change.
  virtual Status set_console_code_pages(Code_page page) = 0;
  // Puts back the code pages that the console had before the first change;
  // Ctrl+C and a closed window put them back too before the program ends.
  // Nothing where none were changed.
  virtual Status put_back_console_code_pages() = 0;
};

// All three roles of one system: what main hands the frame, which hands
// each of its parts the roles it uses.
class System : public Files, public Terminal, public Process {};

// The system that this program runs on; what main hands the frame.
System& this_system();

#endif  // SYSTEM_SYSTEM_H_
