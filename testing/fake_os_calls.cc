// The system calls of Os_file, and the pause, over files in memory.
#include "fake_os_calls.h"

#include <algorithm>

using os_calls::done;
using os_calls::done_if;
using os_calls::failed;
using os_calls::File_info;
using os_calls::Kind;
using Status = os_calls::Status;

namespace {

// Descriptors 0 to 2 are the standard streams; from 3 on, a descriptor less this number is its
// index in open_files_.
constexpr int first_file_fd = 3;

// What a read or a write does when its planned fault lets nothing move;
// false when it lets bytes move.
bool moves_nothing(const Planned_fault* fault, Status& result) {
  // A short write still moves bytes, so it passes here and moved() applies its limit later.
  if (!fault || fault->fault == Fake_fault::short_write) return false;
  result.moved = 0;
  // Kinds other than these two, such as no_space and io_error, all come out as a plain failure.
  result.code =
      fault->fault == Fake_fault::interrupted ? Status::Code::interrupted
      : fault->fault == Fake_fault::not_ready ? Status::Code::not_ready
                                              : Status::Code::failed;
  return true;
}

}  // namespace

// Marks a call of the system in memory for as long as it runs.
class Fake_system::Inside {
 public:
  // Counting in the constructor and down in the destructor covers each early return of a call, so
  // inside_a_call() cannot stay true after it.
  explicit Inside(Fake_system& system) : system_(system) {
    ++system_.calls_running_;
  }
  ~Inside() { --system_.calls_running_; }
  // A copy would count down a second time without having counted up.
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  Fake_system& system_;
};

Fake_system::Open_file* Fake_system::file_of(int fd) {
  // Below 3 the subtraction is negative and wraps to a huge index, so the next line tests fd
  // itself too.
  std::size_t index = static_cast<std::size_t>(fd - first_file_fd);
  if (fd < first_file_fd || index >= open_files_.size()) return nullptr;
  // The pointer given out leads into the vector, and a later open_file() may move its elements:
  // don't keep it across an open.
  Open_file& file = open_files_[index];
  return file.name.empty() ? nullptr : &file;
}

std::string Fake_system::target_of(int fd) {
  if (Open_file* file = file_of(fd)) return file->name;
  return fake_console;
}

// Counts the call, and gives the fault planned for it, if any.
const Planned_fault* Fake_system::fault_for(Fake_call call,
                                            const std::string& target) {
  // A new entry starts at zero, so the first call counts as 1. Calls that then fail count as well:
  // with a fault at nth 2, the second call meets it and the third goes through.
  std::size_t nth = ++calls[{call, target}];
  log.emplace_back(call, target);
  for (const Planned_fault& fault : faults) {
    if (fault.call == call && fault.target == target && fault.nth == nth) {
      return &fault;
    }
  }
  return nullptr;
}

const Planned_fault* Fake_system::fault_for(Fake_call call, int fd) {
  // The target is found by the descriptor's present name, so a closed descriptor counts as the
  // console.
  return fault_for(call, target_of(fd));
}

std::size_t Fake_system::moved(std::size_t size,
                               const Planned_fault* fault) const {
  // The smallest limit wins: of 100 bytes with most_per_write 64, a short write of 10 moves 10,
  // and without a fault 64 move.
  std::size_t most = most_per_write;
  if (fault && fault->fault == Fake_fault::short_write) {
    most = std::min(most, fault->bytes);
  }
  return std::min(size, most);
}

// How many bytes a write at `offset` of `contents` may put before the disk
// is full: what it overwrites, and the room that is left.
std::size_t Fake_system::room_at(const std::string& contents,
                                 std::size_t offset) const {
  // With capacity 10, 6 bytes in this file and 2 in another, 2 are left; a write at offset 4 may
  // put 4, two over old bytes and two new. An offset beyond the end uses up room for the gap.
  std::size_t stored = 0;
  for (const auto& file : files) stored += file.second.size();
  std::size_t left = capacity > stored ? capacity - stored : 0;
  std::size_t end = contents.size() + left;
  return end > offset ? end - offset : 0;
}

File_info Fake_system::info_of(const std::string& name) {
  File_info info;
  info.kind = Kind::regular;
  info.volume = 1;
  // emplace() leaves a known name's number alone, so a file keeps its identity through closing and
  // reopening.
  auto number = file_numbers_.emplace(name, file_numbers_.size() + 1).first;
  info.number = number->second;
  info.size = static_cast<long long>(files[name].size());
  // After 3 changes, set_write_time() to 10 stores a shift of 7: modified is 10 and changed is 4.
  // The next write makes them 11 and 5.
  info.modified = file_changes_[name] + write_time_shifts_[name];
  info.changed = file_changes_[name] + times_set_[name];
  return info;
}

void Fake_system::set_write_time(const std::string& name, long long modified) {
  write_time_shifts_[name] = modified - file_changes_[name];
  ++times_set_[name];
}

Status Fake_system::open_file(const char* name, os_calls::Access access,
                              int& fd, std::string& new_entry) {
  Inside inside(*this);
  bool exists = files.count(name) != 0;
  new_entry.clear();
  fd = -1;
  // A planned failure comes before anything is created: fd stays -1, new_entry stays empty and no
  // file appears.
  if (fault_for(Fake_call::open, name)) return failed();
  if (!exists && access == os_calls::Access::write) new_entry = name;
  if (access == os_calls::Access::read && !exists) return failed();
  if (!exists) files[name];
  // Slots are only added, never reused, so a closed descriptor's number doesn't come back for
  // another file.
  open_files_.push_back({name, 0});
  fd = first_file_fd + static_cast<int>(open_files_.size()) - 1;
  return done();
}

bool Fake_system::can_read(int fd) { return fd != 0 || !console_cannot_answer; }

// The console is a device here, never a file.
Status Fake_system::describe(int fd, File_info& info) {
  Inside inside(*this);
  info = File_info{};
  if (identity_unknown) return failed();
  Open_file* file = file_of(fd);
  if (!file && console_identity_unknown) return failed();
  if (!file) {
    info.kind = console_on_pipes ? Kind::other : Kind::device;
    return done();
  }
  // Only descriptions of open files are counted as stat; those of the console return before this.
  if (fault_for(Fake_call::stat, fd)) return failed();
  info = info_of(file->name);
  return done();
}

Status Fake_system::describe_named(const char* name, File_info& info) {
  Inside inside(*this);
  info = File_info{};
  if (identity_unknown || names_unknown) return failed();
  // A name that doesn't exist is no failure: info keeps its default values.
  if (files.count(name) != 0) info = info_of(name);
  return done();
}

Status Fake_system::lock_file(int fd, os_calls::Lock_mode) {
  Inside inside(*this);
  const Planned_fault* fault = fault_for(Fake_call::lock, fd);
  // No lock is recorded, so without a planned fault each one is granted, whatever its mode.
  if (!fault) return done();
  if (fault->fault == Fake_fault::lock_held) return {Status::Code::held};
  return {Status::Code::no_locks};
}

Status Fake_system::empty_file(int fd) {
  Inside inside(*this);
  if (fault_for(Fake_call::truncate, fd)) return failed();
  files[file_of(fd)->name].clear();
  ++file_changes_[file_of(fd)->name];
  return done();
}

Status Fake_system::read_some(int fd, char* buffer, std::size_t size) {
  Inside inside(*this);
  Status result = done();
  // The console is the default source; an open file redirects both pointers, so the copying below
  // serves either.
  const std::string* data = &console_input;
  std::size_t* offset = &console_read_;
  if (Open_file* file = file_of(fd)) {
    data = &files[file->name];
    offset = &file->offset;
  } else if (fd != 0) {
    return failed();
  }
  if (moves_nothing(fault_for(Fake_call::read, fd), result)) return result;
  // A truncation can leave the offset past the end, where copy() would throw; held to the size, it
  // moves 0 bytes, which reads as the end.
  result.moved = data->copy(buffer, std::min(size, most_per_read),
                            std::min(*offset, data->size()));
  *offset += result.moved;
  return result;
}

Status Fake_system::write_some(int fd, const char* data, std::size_t size) {
  Inside inside(*this);
  Status result = done();
  // Asked before the descriptor is looked at, so a write that fails on a closed one is counted
  // too.
  const Planned_fault* fault = fault_for(Fake_call::write, fd);
  if (moves_nothing(fault, result)) return result;
  std::size_t put = moved(size, fault);
  if (fd == 1) {
    console_output.append(data, put);
  } else if (fd == 2) {
    error_output.append(data, put);
  } else if (Open_file* file = file_of(fd)) {
    std::string& contents = files[file->name];
    const std::size_t room = room_at(contents, file->offset);
    // A write of no bytes succeeds even on a full disk.
    if (room == 0 && size > 0) return failed();  // no space left
    put = std::min(put, room);
    // An offset past the end, as after truncate_to(), first fills the gap with zero bytes;
    // replace() would throw there.
    contents.resize(std::max(contents.size(), file->offset));
    contents.replace(file->offset, put, data, put);
    file->offset += put;
    ++file_changes_[file->name];
    file_writes_held += signals_held ? 'h' : '-';
  } else {
    return failed();
  }
  result.moved = put;
  return result;
}

Status Fake_system::truncate_to(int fd, long long size) {
  Inside inside(*this);
  if (fault_for(Fake_call::truncate, fd)) return failed();
  Open_file* file = file_of(fd);
  if (!file) return failed();
  // As on a real system, the offset stays where it was.
  files[file->name].resize(static_cast<std::size_t>(size));
  ++file_changes_[file->name];
  return done();
}

Status Fake_system::sync_file(int fd, const std::string&) {
  Inside inside(*this);
  Open_file* file = file_of(fd);
  if (!file) return failed();
  // Noted before the fault is asked for, so a sync that fails is listed as well.
  synced += file->name + ";";
  return done_if(!fault_for(Fake_call::sync, fd));
}

Status Fake_system::close_file(int fd) {
  Inside inside(*this);
  Open_file* file = file_of(fd);
  if (!file) return failed();
  // This must come before the name is cleared, or the call would be counted against the console.
  bool fails = fault_for(Fake_call::close, fd) != nullptr;
  // The descriptor is gone even when the close reports failure, so a second close of it fails.
  file->name.clear();
  return done_if(!fails);
}

void Fake_system::pause_console(int, Byte_source&, std::istream&,
                                std::ostream& out) {
  paused = true;
  // Copied now because release_line_mode() clears the flag afterwards; no key is read or waited
  // for.
  line_mode_held_at_pause = line_mode_held;
  out << "(pause)" << std::flush;
}
