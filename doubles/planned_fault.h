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

// The roles of the seam (see system.h).
enum class Role { files, terminal, process };

// Every call of the seam that a plan can fail, with its role: the one list
// that the kinds of call, their names and the sweeps' checks are made from.
// The order is the kinds' numbers, which the fuzz targets' seeds count by:
// a new call goes at the end. The first twelve are the files' calls that a
// fuzz target plans.
#define SEAM_CALLS(CALL)                   \
  CALL(files, open_file)                   \
  CALL(files, lock_file)                   \
  CALL(files, read_some)                   \
  CALL(files, write_some)                  \
  CALL(files, truncate_to)                 \
  CALL(files, sync_file)                   \
  CALL(files, close_file)                  \
  CALL(files, describe)                    \
  CALL(files, empty_file)                  \
  CALL(files, read_at)                     \
  CALL(files, remove_file)                 \
  CALL(files, replace_file)                \
  CALL(files, describe_named)              \
  CALL(files, wait_until_ready)            \
  CALL(terminal, is_terminal)              \
  CALL(files, can_read)                    \
  CALL(terminal, terminal_modes)           \
  CALL(terminal, set_terminal_modes)       \
  CALL(terminal, keep_terminal_modes)      \
  CALL(terminal, put_back_terminal_modes)  \
  CALL(terminal, read_within)              \
  CALL(terminal, discard_typed_ahead)      \
  CALL(process, paused_own_way)            \
  CALL(process, console_closes_at_the_end) \
  CALL(files, set_permissions)             \
  CALL(files, copy_some)                   \
  CALL(terminal, terminal_columns)         \
  CALL(process, set_console_code_pages)    \
  CALL(process, put_back_console_code_pages)

enum class System_call {
#define SEAM_CALL_KIND(role, name) name,
  SEAM_CALLS(SEAM_CALL_KIND)
#undef SEAM_CALL_KIND
};

namespace seam_calls {
#define SEAM_CALL_NAME(role, name) #name,
inline constexpr const char* names[] = {SEAM_CALLS(SEAM_CALL_NAME)};
#undef SEAM_CALL_NAME
#define SEAM_CALL_ROLE(role, name) Role::role,
inline constexpr Role roles[] = {SEAM_CALLS(SEAM_CALL_ROLE)};
#undef SEAM_CALL_ROLE
}  // namespace seam_calls

// How many kinds there are, and how many of them the fuzz targets plan.
inline constexpr std::size_t system_call_kinds =
    sizeof seam_calls::names / sizeof seam_calls::names[0];
inline constexpr std::size_t file_call_kinds = 12;
constexpr bool first_kinds_are_files() {
  for (std::size_t kind = 0; kind < file_call_kinds; ++kind) {
    if (seam_calls::roles[kind] != Role::files) return false;
  }
  return true;
}
static_assert(first_kinds_are_files(),
              "the fuzz targets plan the files' calls alone");

// A kind of call by the name of the system's call it counts, and its role.
inline const char* call_name(System_call call) {
  return seam_calls::names[static_cast<std::size_t>(call)];
}
inline Role role_of(System_call call) {
  return seam_calls::roles[static_cast<std::size_t>(call)];
}

// How a planned call fails, in the order of the ways' numbers, which the
// fuzz targets' seeds count by:
//   fails        an open, a description, an emptying, a cut, a sync, a
//                close, a wait or a call of the terminal that fails (EIO;
//                an open EACCES); a question answered no
//   interrupted  a read or a write that a signal interrupts
//   not_ready    a read or a write on a descriptor made non-blocking that
//                cannot move a byte now (EAGAIN)
//   short_write  a write that moves only `bytes` bytes (0: none, and no
//                error either, as a driver that accepts nothing)
//   no_space     a write on a full disk
//   io_error     a read or a write that the device fails
//   hung_up      a read of a terminal that hung up: the end, at once
//   lock_held    a lock that another process holds (EWOULDBLOCK)
//   no_locks     a file system that gives no locks
#define CALL_FAULTS(FAULT) \
  FAULT(fails)             \
  FAULT(interrupted)       \
  FAULT(not_ready)         \
  FAULT(short_write)       \
  FAULT(no_space)          \
  FAULT(io_error)          \
  FAULT(hung_up)           \
  FAULT(lock_held)         \
  FAULT(no_locks)

enum class Call_fault {
#define CALL_FAULT_KIND(name) name,
  CALL_FAULTS(CALL_FAULT_KIND)
#undef CALL_FAULT_KIND
};

// A way of failing by its name in the code, as the seeds' files name it.
inline const char* fault_identifier(Call_fault fault) {
#define CALL_FAULT_NAME(name) #name,
  static constexpr const char* names[] = {CALL_FAULTS(CALL_FAULT_NAME)};
#undef CALL_FAULT_NAME
  return names[static_cast<std::size_t>(fault)];
}

// What a call's target is called in a plan: a file's name, or this.
inline constexpr char fake_console[] = "(console)";
// What standard error is called: a target apart from the console, whose
// description decides whether a message may go there, and whose writes
// tell a cause.
inline constexpr char standard_error[] = "(standard error)";

// A plan's `nth` for every call of its kind on its target, and its target
// for a call on any target: a state that lasts, such as a file system that
// cannot tell what a file is.
inline constexpr std::size_t every_call = 0;
inline constexpr char every_target[] = "(every target)";

// A call meets the first fault planned for it, if any.
struct Planned_fault {
  System_call call;
  std::string target;
  std::size_t nth;  // counted from 1 among the calls of this kind on target,
                    // or every_call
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
      if (fault.call == call &&
          (fault.target == target || fault.target == every_target) &&
          (fault.nth == nth || fault.nth == every_call)) {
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

// What a call that moves no bytes answers when it meets `fault`, in memory
// and over a real system alike: an open refused (EACCES), a lock as
// refused_lock() tells, and any other call as planned_failure() tells.
inline Status planned_answer(const Planned_fault& fault) {
  switch (fault.call) {
    case System_call::open_file:
      return Status::failed(EACCES);
    case System_call::lock_file:
      return refused_lock(fault);
    default:
      return planned_failure(fault);
  }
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
