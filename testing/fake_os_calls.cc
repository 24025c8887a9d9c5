// The system calls of Os_file, and the pause, over Fake_system.
#include "fake_os_calls.h"

#include <algorithm>
#include <vector>

#include "os_calls.h"
#include "pause.h"

namespace {

using os_calls::Transfer;
using os_calls::Trouble;

constexpr int first_file_fd = 3;

struct Open_file {
  std::string name;  // empty once closed
  std::size_t offset = 0;
};

Fake_system the_system;
std::size_t console_read = 0;
std::vector<Open_file> open_files;
// Each file's number, given when it is first met, and how often it was
// changed: its time of the last write.
std::map<std::string, unsigned long long> file_numbers;
std::map<std::string, long long> file_changes;
int calls_running = 0;

// Marks a call of the system in memory for as long as it runs.
struct Inside {
  Inside() { ++calls_running; }
  ~Inside() { --calls_running; }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
};

Open_file* file_of(int fd) {
  std::size_t index = static_cast<std::size_t>(fd - first_file_fd);
  if (fd < first_file_fd || index >= open_files.size()) return nullptr;
  Open_file& file = open_files[index];
  return file.name.empty() ? nullptr : &file;
}

std::string target_of(int fd) {
  if (Open_file* file = file_of(fd)) return file->name;
  return fake_console;
}

// Counts the call, and gives the fault planned for it, if any.
const Planned_fault* fault_for(Fake_call call, const std::string& target) {
  std::size_t nth = ++the_system.calls[{call, target}];
  the_system.log.emplace_back(call, target);
  for (const Planned_fault& fault : the_system.faults) {
    if (fault.call == call && fault.target == target && fault.nth == nth) {
      return &fault;
    }
  }
  return nullptr;
}

const Planned_fault* fault_for(Fake_call call, int fd) {
  return fault_for(call, target_of(fd));
}

// What a read or a write does when its planned fault lets nothing move.
bool moves_nothing(const Planned_fault* fault, Transfer& result) {
  if (!fault || fault->fault == Fake_fault::short_write) return false;
  result.bytes = 0;
  result.trouble = fault->fault == Fake_fault::interrupted
                       ? Trouble::interrupted
                   : fault->fault == Fake_fault::not_ready ? Trouble::not_ready
                                                           : Trouble::failed;
  return true;
}

std::size_t moved(std::size_t size, const Planned_fault* fault) {
  std::size_t most = the_system.most_per_write;
  if (fault && fault->fault == Fake_fault::short_write) {
    most = std::min(most, fault->bytes);
  }
  return std::min(size, most);
}

std::size_t bytes_stored() {
  std::size_t stored = 0;
  for (const auto& file : the_system.files) stored += file.second.size();
  return stored;
}

// How many bytes a write at `offset` of `contents` may put before the disk
// is full: what it overwrites, and the room that is left.
std::size_t room_at(const std::string& contents, std::size_t offset) {
  std::size_t stored = bytes_stored();
  std::size_t left =
      the_system.capacity > stored ? the_system.capacity - stored : 0;
  std::size_t end = contents.size() + left;
  return end > offset ? end - offset : 0;
}

}  // namespace

Fake_system& fake_system() { return the_system; }

void reset_fake_system() {
  Inside inside;
  the_system = Fake_system{};
  console_read = 0;
  open_files.clear();
  file_numbers.clear();
  file_changes.clear();
}

namespace {

os_calls::File_info info_of(const std::string& name) {
  os_calls::File_info info;
  info.kind = os_calls::Kind::regular;
  info.volume = 1;
  auto number = file_numbers.emplace(name, file_numbers.size() + 1).first;
  info.number = number->second;
  info.size = static_cast<long long>(the_system.files[name].size());
  info.modified = file_changes[name];
  return info;
}

}  // namespace

bool inside_system_in_memory() { return calls_running > 0; }

namespace os_calls {

void prepare_process() {}

int open_file(const char* name, Access access, std::string& new_entry) {
  Inside inside;
  bool exists = the_system.files.count(name) != 0;
  new_entry.clear();
  if (fault_for(Fake_call::open, name)) return -1;
  if (!exists && access == Access::write) new_entry = name;
  if (access == Access::read && !exists) return -1;
  if (!exists) the_system.files[name];
  open_files.push_back({name, 0});
  return first_file_fd + static_cast<int>(open_files.size()) - 1;
}

const char* line_end() { return "\n"; }

int standard_stream(Stream which) {
  switch (which) {
    case Stream::input:
      return 0;
    case Stream::output:
      return 1;
    case Stream::error:
      break;
  }
  return 2;
}

bool is_terminal(int) { return false; }

bool can_read(int fd) { return fd != 0 || !the_system.console_cannot_answer; }

// The console is a device here, never a file.
bool describe(int fd, File_info& info) {
  Inside inside;
  info = File_info{};
  if (the_system.identity_unknown) return false;
  Open_file* file = file_of(fd);
  if (!file) {
    info.kind = Kind::device;
    return true;
  }
  if (fault_for(Fake_call::stat, fd)) return false;
  info = info_of(file->name);
  return true;
}

bool describe_named(const char* name, File_info& info) {
  Inside inside;
  info = File_info{};
  if (the_system.identity_unknown) return false;
  if (the_system.files.count(name) != 0) info = info_of(name);
  return true;
}

Lock lock_file(int fd, Lock_mode) {
  Inside inside;
  const Planned_fault* fault = fault_for(Fake_call::lock, fd);
  if (!fault) return Lock::taken;
  return fault->fault == Fake_fault::lock_held ? Lock::held : Lock::not_there;
}

bool empty_file(int fd) {
  Inside inside;
  if (fault_for(Fake_call::truncate, fd)) return false;
  the_system.files[file_of(fd)->name].clear();
  ++file_changes[file_of(fd)->name];
  return true;
}

Transfer read_some(int fd, char* buffer, std::size_t size) {
  Inside inside;
  Transfer result{0, Trouble::moved};
  const std::string* data = &the_system.console_input;
  std::size_t* offset = &console_read;
  if (Open_file* file = file_of(fd)) {
    data = &the_system.files[file->name];
    offset = &file->offset;
  } else if (fd != 0) {
    return {0, Trouble::failed};
  }
  if (moves_nothing(fault_for(Fake_call::read, fd), result)) return result;
  result.bytes = data->copy(buffer, std::min(size, the_system.most_per_read),
                            std::min(*offset, data->size()));
  *offset += result.bytes;
  return result;
}

Transfer write_some(int fd, const char* data, std::size_t size) {
  Inside inside;
  Transfer result{0, Trouble::moved};
  const Planned_fault* fault = fault_for(Fake_call::write, fd);
  if (moves_nothing(fault, result)) return result;
  std::size_t put = moved(size, fault);
  if (fd == 1) {
    the_system.console_output.append(data, put);
  } else if (fd == 2) {
    the_system.error_output.append(data, put);
  } else if (Open_file* file = file_of(fd)) {
    std::string& contents = the_system.files[file->name];
    put = std::min(put, room_at(contents, file->offset));
    if (put == 0 && size > 0) return {0, Trouble::failed};  // no space left
    contents.resize(std::max(contents.size(), file->offset));
    contents.replace(file->offset, put, data, put);
    file->offset += put;
    ++file_changes[file->name];
    the_system.file_writes_held += the_system.signals_held ? 'h' : '-';
  } else {
    return {0, Trouble::failed};
  }
  result.bytes = put;
  return result;
}

bool wait_until_ready(int, bool) { return true; }

void truncate_to(int fd, long long size) {
  Inside inside;
  if (fault_for(Fake_call::truncate, fd)) return;
  if (Open_file* file = file_of(fd)) {
    // As on a real system, the offset stays where it was.
    the_system.files[file->name].resize(static_cast<std::size_t>(size));
    ++file_changes[file->name];
  }
}

void hold_ending_signals() { the_system.signals_held = true; }

void release_ending_signals() { the_system.signals_held = false; }

bool sync_file(int fd, const std::string&) {
  Inside inside;
  Open_file* file = file_of(fd);
  if (!file) return false;
  the_system.synced += file->name + ";";
  return !fault_for(Fake_call::sync, fd);
}

bool close_file(int fd) {
  Inside inside;
  Open_file* file = file_of(fd);
  if (!file) return false;
  bool fails = fault_for(Fake_call::close, fd) != nullptr;
  file->name.clear();
  return !fails;
}

}  // namespace os_calls

bool console_closes_at_the_end(int) { return the_system.console_of_its_own; }

void pause_console(int, Byte_source&, std::istream&, std::ostream& out) {
  {
    Inside inside;
    the_system.paused = true;
  }
  out << "(pause)" << std::flush;
}
