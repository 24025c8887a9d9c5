// The few system calls under Os_file, one implementation per system. Each
// works on a runtime descriptor and translates no byte.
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
// - Only Lock::held keeps a run from a file; a lock that is not there lets
//   it go on. Os_file alone decides what a file is: it locks, empties,
//   syncs and watches regular files only, never a device or a pipe.
// - Nothing here empties a file but empty_file(), and that only after the
//   comparisons of describe() and lock_file() let the run have it.
// - sync_file() comes after the last write and before close_file(); a false
//   from either is the file's write error.
#ifndef SYSTEM_OS_CALLS_H_
#define SYSTEM_OS_CALLS_H_

#include <cstddef>
#include <string>

namespace os_calls {

enum class Access {
  read,   // an existing file, for reading only; a directory is refused
  write,  // for writing only, created if missing, never emptied at open
};

enum class Stream { input, output, error };

// Sets up the process for a run, once, before any file is opened: a write
// beyond a file-size limit, or to a reader that has gone, then fails as a
// full disk does instead of ending the program.
void prepare_process();

// Opens a file by name in binary; -1 on failure. A directory is refused
// for reading, as not every system can read one as a file. A file opened
// for writing is created if missing but not emptied (see empty_file()):
// when the name is a link to a file not there yet, in the folder that the
// link leads to. `new_entry` is then the path of the entry that this open
// created, where the system needs it synced (see sync_file()), else empty.
int open_file(const char* name, Access access, std::string& new_entry);

// How the system's own text files end a line: LF on POSIX, CR LF on
// Windows. The console dialogue and the data files keep CR LF everywhere.
const char* line_end();

// The descriptor of standard input, output or error, switched to binary.
int standard_stream(Stream which);

bool is_terminal(int fd);

// Whether `fd` can give the answers: false for a closed descriptor, one
// open for writing only, or a directory. A file at its end can still be
// read (it gives the end).
bool can_read(int fd);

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
// and `number` together), and, to tell whether it changed, its size and
// the time it was last written, in the system's own unit.
struct File_info {
  Kind kind = Kind::none;
  unsigned long long volume = 0;
  unsigned long long number = 0;
  long long size = 0;
  long long modified = 0;
};

// Describes the file that `fd` is open on; false when the system could not
// tell. A closed descriptor is Kind::none.
bool describe(int fd, File_info& info);

// The same for the file that `name` leads to now, without opening it for
// reading or writing (so that it works where that is refused); a name that
// leads to no file is Kind::none. False when the name could not be looked
// up (a link loop, a folder that may not be searched, a name too long).
bool describe_named(const char* name, File_info& info);

// What lock_file() found.
enum class Lock {
  taken,      // this descriptor holds it until it is closed
  held,       // another process holds it against this one
  not_there,  // no lock is to be had (a file system that gives none)
};

// Takes an advisory lock on a regular file, which lasts until the
// descriptor is closed: a shared one for a reader, which keeps out writers
// only, or an exclusive one for a writer, which keeps out readers and
// writers. Only other runs of the programs ask for it.
enum class Lock_mode { shared, exclusive };
Lock lock_file(int fd, Lock_mode mode);

// Empties a regular file, which Os_file alone asks for. Returns false when
// it could not be emptied.
bool empty_file(int fd);

// How a read or a write ended.
enum class Trouble {
  moved,        // it moved `bytes`; a read of none is the end of the input
  interrupted,  // by a signal, before anything moved: make it again
  not_ready,    // someone made the descriptor non-blocking: wait, then again
  failed,       // an error of the file or the device (a full disk, say)
};

struct Transfer {
  std::size_t bytes;
  Trouble trouble;
};

// One read(2) or write(2). A write may move fewer bytes than asked. A read
// of nothing from a terminal out of line mode (left with no minimum by a
// caller) is no end but a key not come yet: not_ready, unless the terminal
// hung up.
Transfer read_some(int fd, char* buffer, std::size_t size);
Transfer write_some(int fd, const char* data, std::size_t size);

// Waits until a non-blocking descriptor can be read (or written); false when
// even the wait fails.
bool wait_until_ready(int fd, bool for_writing);

// Cuts a file back to `size` bytes; does nothing where it cannot.
void truncate_to(int fd, long long size);

// Holds back the catchable signals that end a program (an interrupt, a
// hang-up, a termination; on Windows Ctrl+C and Ctrl+Break) until
// release_ending_signals(), while a line that takes several writes goes out:
// one that comes meanwhile takes effect then, with the line whole. The two
// always come in pairs.
void hold_ending_signals();
void release_ending_signals();

// Puts what was written to a regular file (Os_file syncs no other kind) on
// stable storage; with `new_entry` (not empty), also the directory entry of
// that path, which this open created. False on failure.
bool sync_file(int fd, const std::string& new_entry);

bool close_file(int fd);

}  // namespace os_calls

#endif  // SYSTEM_OS_CALLS_H_
