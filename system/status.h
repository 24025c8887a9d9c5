// How a call of the system ended: the one shape of every answer that can
// fail, from the system call up to the frame that tells the operator. A
// failure keeps the system's own number for its cause (a full disk, an I/O
// error), which no screen shows but which tests and the fault checks read.
#ifndef SYSTEM_STATUS_H_
#define SYSTEM_STATUS_H_

#include <cstddef>

struct Status {
  enum class Code {
    done,         // as asked; a read or a write moved `moved` bytes, and a
                  // read of none is the end of the input
    interrupted,  // by a signal, before anything moved (EINTR): make it
                  // again
    not_ready,    // nothing to move yet (EAGAIN, EWOULDBLOCK): someone
                  // made the descriptor non-blocking, or a wait's time ran
                  // out; wait, then again
    held,         // a lock that another process holds against this one
                  // (EWOULDBLOCK from flock, ERROR_LOCK_VIOLATION)
    no_locks,     // no lock is to be had (a file system that gives none)
    failed,       // an error of the file, the device or the system
  };
  // The code, the error and the bytes moved: small enough to be handed
  // back by value (16 bytes on 64-bit Linux, where it comes back in two
  // registers; 12 on i686 and armhf; MinGW's x64 hands it back through
  // memory).
  Code code = Code::done;
  // For a failure, the number the system gave for it as it gave it: errno
  // on POSIX and for the C runtime's calls on Windows, GetLastError() for
  // Windows' own calls. 0 when the system gave none.
  int error = 0;
  std::size_t moved = 0;

  bool ok() const { return code == Code::done; }

  static Status done(std::size_t moved = 0) { return {Code::done, 0, moved}; }
  static Status failed(int error) { return {Code::failed, error, 0}; }
  // A failure that no call of the system gave a cause for (a stream that
  // failed for want of memory, an input that changed while it was read).
  static Status failed_without_cause() { return failed(0); }
  static Status of(Code code, int error = 0) { return {code, error, 0}; }
  // What a call that tells only success or failure did. `error` is where
  // the system keeps the cause of its last failure (errno), taken by
  // reference so that it is read only after the call has failed, whatever
  // order the arguments are evaluated in.
  static Status done_if(bool succeeded, const int& error) {
    return succeeded ? done() : failed(error);
  }
};

#endif  // SYSTEM_STATUS_H_
