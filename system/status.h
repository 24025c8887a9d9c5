// How a call of the system ended: the one shape of every answer that can
// fail, from the system call up to the frame that tells the operator. A
// failure keeps the system's own number for its cause (a full disk, an I/O
// error): the frame tells the operator the cause in words, and the number
// itself ("error N") only where it has no words for it.
#ifndef SYSTEM_STATUS_H_
#define SYSTEM_STATUS_H_

#include <cstddef>

struct Status {
  enum class Code : unsigned char {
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
  // Whose number `error` is.
  enum class Origin : unsigned char {
    runtime,  // errno: every call on POSIX, the C runtime's on Windows
    system,   // the system's own calls: GetLastError() on Windows
    program,  // no call failed: the program found it so (Found_by_program)
  };
  // What the program itself finds wrong with a file, where every call
  // succeeded.
  enum Found_by_program : int {
    changed = 1,         // an input changed while it was read
    utf16_text,          // a list saved as UTF-16 ("Unicode") text
    same_as_input,       // the output is the input under another name
    same_as_answers,     // the output is where the answers come from
    no_progress,         // a write that moved nothing and told no error
    no_answers,          // standard input can never give an answer
    same_as_copy,        // the output is its own copy under another name
    same_as_made,        // ... or the name its copy and mark are made under
    same_as_mark,        // ... or its own mark
    not_a_mark,          // a file at a mark's name that no run made
    part_written,        // an input that a run cut short left part-written,
                         // with its copy from before that run
    part_written_alone,  // the same, with no copy to name
    mixed_text,          // a list of UTF-8 letters and bytes that are not
                         // UTF-8; `moved` is the line of the first such byte
  };
  // The code, the error's origin and number and the bytes moved: small
  // enough to be handed back by value (16 bytes on 64-bit Linux, where it
  // comes back in two registers; 12 on i686 and armhf; MinGW's x64 hands
  // it back through memory).
  Code code = Code::done;
  Origin origin = Origin::runtime;
  // For a failure, the number the system gave for it as it gave it (see
  // `origin`), or the Found_by_program. 0 when the system gave none.
  int error = 0;
  std::size_t moved = 0;

  bool ok() const { return code == Code::done; }

  static Status done(std::size_t moved = 0) {
    return {Code::done, Origin::runtime, 0, moved};
  }
  static Status failed(int error) {
    return {Code::failed, Origin::runtime, error, 0};
  }
  // A failure of one of the system's own calls, by the system's number.
  static Status failed_by_system(int error) {
    return {Code::failed, Origin::system, error, 0};
  }
  static Status found(Found_by_program what) {
    return {Code::failed, Origin::program, what, 0};
  }
  // Whether this is a failure with the runtime's number `runtime_error`.
  bool failed_with(int runtime_error) const {
    return code == Code::failed && origin == Origin::runtime &&
           error == runtime_error;
  }
  // A failure that no call of the system gave a cause for.
  static Status failed_without_cause() { return failed(0); }
  static Status of(Code code, int error = 0, Origin origin = Origin::runtime) {
    return {code, origin, error, 0};
  }
  // What a call that tells only success or failure did. `error` is where
  // the system keeps the cause of its last failure (errno), taken by
  // reference so that it is read only after the call has failed, whatever
  // order the arguments are evaluated in.
  static Status done_if(bool succeeded, const int& error) {
    return succeeded ? done() : failed(error);
  }
};

#endif  // SYSTEM_STATUS_H_
