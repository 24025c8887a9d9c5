/*
 * Stands between a program and the system below it, and turns chosen calls into failures. Each
 * system call here first marks itself as running, then asks fault_for() about its kind and target.
 * Without a fault it goes below through System_wrapper; with one, the answer usually comes from
 * the plan and the system below is not touched, though close_file() goes below even then and
 * write_some() may, with fewer bytes. open_file() and close_file() keep names_ up to date, and
 * target_of() reads it to turn a descriptor into a name the plan can match.
 */
#include "failing_system.h"

#include <algorithm>
#include <cerrno>

// Marks a call for as long as it runs, the forwarded call included.
class Failing_system::Inside {
 public:
  // A count, unlike a flag, lets one call run within another: when the inner one ends, 2 goes back
  // to 1 and inside_a_call() stays true. The destructor takes the mark off after an exception too.
  explicit Inside(Failing_system& system) : system_(system) {
    ++system_.calls_running_;
  }
  ~Inside() { --system_.calls_running_; }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  Failing_system& system_;
};

// Opened names are looked up first, so a descriptor opened here goes by its file name whatever its
// number. Any other except standard error counts as the console, even one already closed.
std::string Failing_system::target_of(int fd) const {
  auto named = names_.find(fd);
  if (named != names_.end()) return named->second;
  if (fd == System::descriptor_of(Stream::error)) return standard_error;
  return fake_console;
}

// --- The files -------------------------------------------------------------

Status Failing_system::open_file(const char* name, Access access, int& fd,
                                 std::string& new_entry) {
  // The mark is made before the lookup, so that the strings built for it are also allocated while
  // inside_a_call() is true, and a watcher can leave them uncounted.
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::open_file, name)) {
    // These are the outputs that a failed open of Fake_system gives as well, so nothing from an
    // earlier open lingers. No file is created.
    fd = -1;
    new_entry.clear();
    return planned_answer(*fault);
  }
  Status opened = System_wrapper::open_file(name, access, fd, new_entry);
  // A number that the system below hands out again takes its new name here.
  if (opened.ok()) names_[fd] = name;
  return opened;
}

// A question fails as the answer no.
bool Failing_system::can_read(int fd) {
  const Inside inside(*this);
  // The plan is asked on the left, so it meets the call whatever the answer below would be; with a
  // fault, && stops there and the system below is not asked.
  return !fault_for(System_call::can_read, fd) && System_wrapper::can_read(fd);
}

Status Failing_system::describe(int fd, File_info& info) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::describe, fd)) {
    info = File_info{};
    return planned_answer(*fault);
  }
  return System_wrapper::describe(fd, info);
}

Status Failing_system::describe_named(const char* name, File_info& info) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::describe_named, name)) {
    info = File_info{};
    return planned_answer(*fault);
  }
  return System_wrapper::describe_named(name, info);
}

Status Failing_system::lock_file(int fd, Lock_mode mode) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::lock_file, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::lock_file(fd, mode);
}

Status Failing_system::empty_file(int fd) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::empty_file, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::empty_file(fd);
}

Status Failing_system::read_some(int fd, char* buffer, std::size_t size) {
  const Inside inside(*this);
  Status result;
  // When this is true, result already holds the answer and nothing is read below, so the bytes are
  // still there for a later read. Otherwise the read goes on at its full size.
  if (moves_nothing(fault_for(System_call::read_some, fd), result)) {
    return result;
  }
  return System_wrapper::read_some(fd, buffer, size);
}

// A short write moves as many bytes as the plan says, and tells so.
Status Failing_system::write_some(int fd, const char* data, std::size_t size) {
  const Inside inside(*this);
  Status result;
  const Planned_fault* fault = fault_for(System_call::write_some, fd);
  if (moves_nothing(fault, result)) return result;
  // With fault->bytes at 7, a write of 100 passes on 7, and a write of 5 still passes on 5. The
  // count returned is the one from below, so the caller must write the rest itself.
  if (fault) size = std::min(size, fault->bytes);
  return System_wrapper::write_some(fd, data, size);
}

Status Failing_system::read_at(int fd, long long offset, char* buffer,
                               std::size_t size) {
  const Inside inside(*this);
  Status result;
  if (moves_nothing(fault_for(System_call::read_at, fd), result)) {
    return result;
  }
  return System_wrapper::read_at(fd, offset, buffer, size);
}

Status Failing_system::wait_until_ready(int fd, bool for_writing) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::wait_until_ready, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::wait_until_ready(fd, for_writing);
}

Status Failing_system::truncate_to(int fd, long long size) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::truncate_to, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::truncate_to(fd, size);
}

Status Failing_system::sync_file(int fd, const std::string& new_entry) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::sync_file, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::sync_file(fd, new_entry);
}

// A close that fails has closed the descriptor all the same, as a real
// close does.
Status Failing_system::close_file(int fd) {
  const Inside inside(*this);
  // The plan is asked before the erase: afterwards target_of() would take the descriptor for the
  // console, and a fault planned for the file would miss it. With a fault, the status from below
  // is dropped.
  const Planned_fault* fault = fault_for(System_call::close_file, fd);
  names_.erase(fd);
  Status closed = System_wrapper::close_file(fd);
  return fault ? planned_answer(*fault) : closed;
}

Status Failing_system::remove_file(const char* name) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::remove_file, name)) {
    return planned_answer(*fault);
  }
  return System_wrapper::remove_file(name);
}

// A rename's target is the name it gives.
Status Failing_system::replace_file(const char* from, const char* to) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::replace_file, to)) {
    return planned_answer(*fault);
  }
  // A rename leaves names_ alone, so a descriptor opened as "a" still meets its faults under "a"
  // once the file is called "b".
  return System_wrapper::replace_file(from, to);
}

Status Failing_system::set_permissions(int fd, unsigned permissions) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::set_permissions, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::set_permissions(fd, permissions);
}

// A copy's target is the file it writes.
Status Failing_system::copy_some(int from, int to, std::size_t size) {
  const Inside inside(*this);
  if (const Planned_fault* fault = fault_for(System_call::copy_some, to)) {
    return planned_answer(*fault);
  }
  return System_wrapper::copy_some(from, to, size);
}

// --- The terminal ----------------------------------------------------------

bool Failing_system::is_terminal(int fd) {
  const Inside inside(*this);
  return !fault_for(System_call::is_terminal, fd) &&
         System_wrapper::is_terminal(fd);
}

// A width that cannot be told.
int Failing_system::terminal_columns(int fd) {
  const Inside inside(*this);
  if (fault_for(System_call::terminal_columns, fd)) return 0;
  return System_wrapper::terminal_columns(fd);
}

Status Failing_system::terminal_modes(int fd, Terminal_modes& modes) {
  const Inside inside(*this);
  // Unlike describe(), a fault here leaves the output alone: modes holds what the caller put
  // there.
  if (const Planned_fault* fault = fault_for(System_call::terminal_modes, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::terminal_modes(fd, modes);
}

Status Failing_system::set_terminal_modes(int fd, const Terminal_modes& modes) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::set_terminal_modes, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::set_terminal_modes(fd, modes);
}

Status Failing_system::keep_terminal_modes(int fd) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::keep_terminal_modes, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::keep_terminal_modes(fd);
}

Status Failing_system::put_back_terminal_modes() {
  const Inside inside(*this);
  // No descriptor comes with this call, so it goes by the console's name. Over Fake_system, a
  // fault leaves the kept modes kept, and a later call can still restore them.
  if (const Planned_fault* fault =
          fault_for(System_call::put_back_terminal_modes, fake_console)) {
    return planned_answer(*fault);
  }
  return System_wrapper::put_back_terminal_modes();
}

Status Failing_system::read_within(int fd, char* buffer, std::size_t size,
                                   int milliseconds) {
  const Inside inside(*this);
  Status result;
  // A planned answer comes at once, without waiting out the milliseconds, and typed keys stay
  // unread below.
  if (moves_nothing(fault_for(System_call::read_within, fd), result)) {
    return result;
  }
  return System_wrapper::read_within(fd, buffer, size, milliseconds);
}

Status Failing_system::discard_typed_ahead(int fd) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::discard_typed_ahead, fd)) {
    return planned_answer(*fault);
  }
  return System_wrapper::discard_typed_ahead(fd);
}

// --- The process -----------------------------------------------------------

bool Failing_system::paused_own_way() {
  const Inside inside(*this);
  return !fault_for(System_call::paused_own_way, fake_console) &&
         System_wrapper::paused_own_way();
}

Status Failing_system::set_console_code_pages(Code_page page) {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::set_console_code_pages, fake_console)) {
    return planned_answer(*fault);
  }
  return System_wrapper::set_console_code_pages(page);
}

Status Failing_system::put_back_console_code_pages() {
  const Inside inside(*this);
  if (const Planned_fault* fault =
          fault_for(System_call::put_back_console_code_pages, fake_console)) {
    return planned_answer(*fault);
  }
  return System_wrapper::put_back_console_code_pages();
}

bool Failing_system::console_closes_at_the_end(int input) {
  const Inside inside(*this);
  // The target comes from input, so when input is a file opened here, the fault must be planned
  // under that file's name.
  return !fault_for(System_call::console_closes_at_the_end, input) &&
         System_wrapper::console_closes_at_the_end(input);
}
