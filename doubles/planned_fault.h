// A plan of faults for the calls of a system: the n-th call of a kind on a
// target fails in a chosen way. The system in memory follows one, and so
// does the wrapper that fails chosen calls of a real system.
#ifndef DOUBLES_PLANNED_FAULT_H_
#define DOUBLES_PLANNED_FAULT_H_

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "status.h"

// The kinds of call that a fault plan counts, named as the system's calls
// are. The first twelve are the files' calls; the rest are the questions of
// a descriptor, the wait for one that is not ready, and the terminal's
// calls: its modes read, set, kept and put back, a read that waits a
// limited time, and typed-ahead input thrown away. Each can be failed.
enum class System_call {
  open_file,
  lock_file,
  read_some,
  write_some,
  truncate_to,
  sync_file,
  close_file,
  describe,
  empty_file,
  read_at,
  remove_file,
  replace_file,
  describe_named,
  wait_until_ready,
  is_terminal,
  can_read,
  terminal_modes,
  set_terminal_modes,
  keep_terminal_modes,
  put_back_terminal_modes,
  read_within,
  discard_typed_ahead,
};
// How many kinds there are, and how many of them the files' calls.
inline constexpr std::size_t system_call_kinds = 22;
inline constexpr std::size_t file_call_kinds = 12;

// How a planned call fails.
enum class Call_fault {
  fails,        // an open, a description, an emptying, a cut, a sync, a
                // close, a wait or a call of the terminal that fails; a
                // question answered no
  interrupted,  // a read or a write that a signal interrupts
  not_ready,    // a read or a write on a descriptor made non-blocking
  short_write,  // a write that moves only `bytes` bytes (0: none, and no
                // error either, as a driver that accepts nothing)
  no_space,     // a write on a full disk
  io_error,     // a read or a write that the device fails
  hung_up,      // a read of a terminal that hung up: the end, at once
  lock_held,    // a lock that another run holds
  no_locks,     // a file system that gives no locks
};

// What a call's target is called in a plan: a file's name, or this.
inline constexpr char fake_console[] = "(console)";
// What standard error is called: a target apart from the console, whose
// description decides whether a message may go there, and whose writes
// tell a cause.
inline constexpr char standard_error[] = "(standard error)";

// A call meets the first fault planned for it, if any.
struct Planned_fault {
  System_call call;
  std::string target;
  std::size_t nth;  // counted from 1 among the calls of this kind on target
  Call_fault fault;
  std::size_t bytes = 0;  // for a short write
};

// The faults planned for a system's calls, and the calls it made, by kind
// and target and all of them in order: what the system in memory and the
// wrapper that fails a real system's calls both keep.
struct Fault_plan {
  std::vector<Planned_fault> faults;
  std::map<std::pair<System_call, std::string>, std::size_t> calls;
  std::vector<std::pair<System_call, std::string>> log;

  // Counts the call, and gives the fault planned for it, if any.
  const Planned_fault* meet(System_call call, const std::string& target) {
    const std::size_t nth = ++calls[{call, target}];
    log.emplace_back(call, target);
    for (const Planned_fault& fault : faults) {
      if (fault.call == call && fault.target == target && fault.nth == nth) {
        return &fault;
      }
    }
    return nullptr;
  }
};

// The cause that a failure gets when its plan names none, as a real system
// gives an I/O error.
inline constexpr int planned_io_error = EIO;

// What a lock answers when a fault is planned for it: held by another run,
// no locks on this file system, or refused for another cause (a sandbox
// that forbids the call, say).
inline Status refused_lock(const Planned_fault& fault) {
  switch (fault.fault) {
    case Call_fault::lock_held:
      return Status::of(Status::Code::held);
    case Call_fault::no_locks:
      return Status::of(Status::Code::no_locks, ENOLCK);
    default:
      return Status::failed(EPERM);
  }
}

// The failure that a planned fault gives a call that moves no bytes: a
// full disk for no space, else an I/O error.
inline Status planned_failure(const Planned_fault& fault) {
  return Status::failed(fault.fault == Call_fault::no_space ? ENOSPC
                                                            : planned_io_error);
}

// What a read or a write does when its planned fault lets nothing move;
// false when it lets bytes move (none planned, or a short write).
inline bool moves_nothing(const Planned_fault* fault, Status& result) {
  if (!fault || fault->fault == Call_fault::short_write) return false;
  switch (fault->fault) {
    case Call_fault::interrupted:
      result = Status::of(Status::Code::interrupted);
      break;
    case Call_fault::not_ready:
      result = Status::of(Status::Code::not_ready);
      break;
    case Call_fault::hung_up:
      result = Status::done(0);
      break;
    default:
      result = planned_failure(*fault);
  }
  return true;
}

#endif  // DOUBLES_PLANNED_FAULT_H_
