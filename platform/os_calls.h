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
//   it go on.
// - Nothing here empties a file but empty_file(), and that only after
//   same_file() and lock_for_writing() let the run have it.
// - sync_file() comes after the last write and before close_file(); a false
//   from either is the file's write error.
#ifndef PLATFORM_OS_CALLS_H_
#define PLATFORM_OS_CALLS_H_

#include <cstddef>

namespace os_calls {

enum class Access {
  read,   // an existing file, for reading only; a directory is refused
  write,  // for writing only, created if missing, never emptied at open
};

enum class Stream { input, output, error };

// Whether two open files are one, as far as the system can tell.
enum class Sameness { different, same, unknown };

// Sets up the process for a run, once, before any file is opened: a write
// beyond a file-size limit, or to a reader that has gone, then fails as a
// full disk does instead of ending the program.
void prepare_process();

// Opens a file by name in binary; -1 on failure. A directory is refused
// for reading, as not every system can read one as a file. A file opened
// for writing is created if missing but not emptied (see empty_file()), and
// `created` tells whether this open made it.
int open_file(const char* name, Access access, bool& created);

// How the system's own text files end a line: LF on POSIX, CR LF on
// Windows. The console dialogue and the data files keep CR LF everywhere.
const char* line_end();

// The descriptor of standard input, output or error, switched to binary.
int standard_stream(Stream which);

bool is_terminal(int fd);

// Whether both descriptors are open on the same file, under whatever names:
// the same device and file number. A character device (a terminal, a null
// or a full one) can be read and written at once without loss, and is
// never the same file; a closed descriptor is no file. `unknown` when the
// system could not tell.
Sameness same_file(int fd, int other_fd);

// As same_file(), for the file that `name` leads to now, without opening it
// for reading or writing (so that it works where that is refused); a name
// that leads nowhere is no file.
Sameness same_file_as_named(int fd, const char* name);

// What lock_for_writing() found.
enum class Lock {
  taken,      // this descriptor holds it until it is closed
  held,       // another process holds it
  not_there,  // no lock is needed (a device, a pipe) or to be had (a file
              // system without locks)
};

// Takes an advisory lock on a regular file that only another writer asks
// for, so readers are never held up; it lasts until the descriptor is
// closed. A device, a pipe or a socket is not locked.
Lock lock_for_writing(int fd);

// Empties a regular file; a device such as a null or a full one is left as
// it is. Returns false when a regular file could not be emptied.
bool empty_file(int fd);

// Why a read or a write moved nothing.
enum class Trouble {
  none,         // it moved `bytes`; a read of none is the end of the input
  interrupted,  // by a signal, before anything moved: make it again
  not_ready,    // someone made the descriptor non-blocking: wait, then again
  failed,       // an error of the file or the device (a full disk, say)
};

struct Transfer {
  std::size_t bytes;
  Trouble trouble;
};

// One read(2) or write(2). A write may move fewer bytes than asked.
Transfer read_some(int fd, char* buffer, std::size_t size);
Transfer write_some(int fd, const char* data, std::size_t size);

// Waits until a non-blocking descriptor can be read (or written); false when
// even the wait fails.
bool wait_until_ready(int fd, bool for_writing);

// Cuts a file back to `size` bytes; does nothing where it cannot.
void truncate_to(int fd, long long size);

// Puts what was written to a regular file on stable storage; with
// `new_name`, also the directory entry of the file `name`, which this run
// created. Anything but a regular file needs nothing. False on failure.
bool sync_file(int fd, const char* name, bool new_name);

bool close_file(int fd);

}  // namespace os_calls

#endif  // PLATFORM_OS_CALLS_H_
