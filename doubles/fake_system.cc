// The system calls of Os_file and of the console's terminal, over files and
// a console in memory.
#include "fake_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using File_info = System::File_info;
using Kind = System::Kind;

namespace {

constexpr int first_file_fd = 3;
// The longest name that a file system takes.
constexpr std::size_t longest_name = 255;

}  // namespace

bool same_modes(const System::Terminal_modes& one,
                const System::Terminal_modes& other) {
  return one.line_mode == other.line_mode && one.echo == other.echo &&
         one.cr_read_as_lf == other.cr_read_as_lf &&
         one.cr_dropped == other.cr_dropped &&
         one.lf_read_as_cr == other.lf_read_as_cr &&
         one.fewest_bytes == other.fewest_bytes &&
         one.wait_tenths == other.wait_tenths;
}

// What a call of the terminal answers on a descriptor that is none: EBADF
// where nothing is open, ENOTTY where a file or a stream that is no
// terminal is, as on Linux.
Status Fake_system::no_terminal(int fd) {
  const bool open = (fd >= 0 && fd < first_file_fd) || file_of(fd);
  return Status::failed(open ? ENOTTY : EBADF);
}

Fake_system::Open_file* Fake_system::file_of(int fd) {
  std::size_t index = static_cast<std::size_t>(fd - first_file_fd);
  if (fd < first_file_fd || index >= open_files_.size()) return nullptr;
  Open_file& file = open_files_[index];
  return file.name.empty() ? nullptr : &file;
}

// How many bytes a write at `offset` of `contents` may put before the disk
// is full: what it overwrites, and the room that is left.
std::size_t Fake_system::room_at(const std::string& contents,
                                 std::size_t offset) const {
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
  auto number = file_numbers_.emplace(name, 0).first;
  if (number->second == 0) number->second = ++numbers_given_;
  info.number = number->second;
  info.size = static_cast<long long>(files[name].size());
  info.modified = write_times_[name];
  info.changed = change_times_[name];
  constexpr unsigned a_new_files = 0644;
  info.permissions = permissions_.emplace(name, a_new_files).first->second;
  return info;
}

// Every change of a file moves the clock on, and gives it both times.
void Fake_system::changed(const std::string& name) {
  const File_time now{++clock_, 0};
  write_times_[name] = now;
  change_times_[name] = now;
}

void Fake_system::set_write_time(const std::string& name,
                                 const File_time& modified) {
  write_times_[name] = modified;
  change_times_[name] =
      change_time_is_write_time ? modified : File_time{++clock_, 0};
}

Status Fake_system::open_file(const char* name, System::Access access, int& fd,
                              std::string& new_entry) {
  bool exists = files.count(name) != 0;
  new_entry.clear();
  fd = -1;
  if (access == System::Access::create_new) {
    if (exists) return Status::failed(EEXIST);
    access = System::Access::write;
  }
  if (!exists && access == System::Access::write) new_entry = name;
  if (access == System::Access::read && !exists) return Status::failed(ENOENT);
  if (!exists) files[name];
  open_files_.push_back({name, access, 0, Held::nothing});
  fd = first_file_fd + static_cast<int>(open_files_.size()) - 1;
  return Status::done();
}

// Only the console can be a terminal; a question that fails is answered no.
bool Fake_system::is_terminal(int fd) { return fd == 0 && console_is_terminal; }

// The console, when it is a terminal, is as wide as the test sets it.
int Fake_system::terminal_columns(int fd) {
  return fd == 0 && console_is_terminal ? console_columns : 0;
}

// A file open for writing only, or a closed one, gives nothing to read.
bool Fake_system::can_read(int fd) {
  if (fd == 0) return true;
  Open_file* file = file_of(fd);
  return file && file->access == System::Access::read;
}

// The console is a device here, never a file; a pipe is a pipe.
Status Fake_system::describe(int fd, File_info& info) {
  info = File_info{};
  Open_file* file = file_of(fd);
  if (!file && fd >= first_file_fd) return Status::done();  // closed: none
  if (!file) {
    info.kind = console_on_pipes ? Kind::other : Kind::device;
    return Status::done();
  }
  info = info_of(file->name);
  if (pipes.count(file->name) != 0) info.kind = Kind::other;
  return Status::done();
}

Status Fake_system::describe_named(const char* name, File_info& info) {
  info = File_info{};
  if (std::strlen(name) > longest_name) return Status::failed(ENAMETOOLONG);
  if (files.count(name) != 0) info = info_of(name);
  return Status::done();
}

// A lock that another open of the file holds keeps this one out as a real
// system's does.
Status Fake_system::lock_file(int fd, System::Lock_mode mode) {
  Open_file* file = file_of(fd);
  if (!file) return Status::failed(EBADF);
  const bool exclusive = mode == System::Lock_mode::exclusive;
  for (const Open_file& other : open_files_) {
    if (&other == file || other.name != file->name) continue;
    if (other.held == Held::everyone ||
        (exclusive && other.held == Held::writers)) {
      return Status::of(Status::Code::held);
    }
  }
  file->held = exclusive ? Held::everyone : Held::writers;
  return Status::done();
}

// Only a file open for writing can be emptied, as on a real system.
Status Fake_system::empty_file(int fd) {
  Open_file* file = file_of(fd);
  if (!file || file->access != System::Access::write) {
    return Status::failed(file ? EINVAL : EBADF);
  }
  files[file->name].clear();
  changed(file->name);
  return Status::done();
}

Status Fake_system::read_some(int fd, char* buffer, std::size_t size) {
  Status result = Status::done();
  Open_file* file = file_of(fd);
  if (!file && fd != 0) return Status::failed(EBADF);
  if (file && file->access != System::Access::read) {
    return Status::failed(EBADF);
  }
  if (!file) return read_console(buffer, size);
  if (pipes.count(file->name) != 0) return read_pipe(file->name, buffer, size);
  result.moved = copy_out(*file, file->offset, buffer, size);
  file->offset += result.moved;
  return result;
}

// A pipe gives what it holds, once; while it holds nothing, a read would
// wait, which a non-blocking descriptor never does.
Status Fake_system::read_pipe(const std::string& name, char* buffer,
                              std::size_t size) {
  std::string& held = files[name];
  if (held.empty() && size > 0) return Status::of(Status::Code::not_ready);
  const std::size_t moved = held.copy(buffer, std::min(size, most_per_read));
  held.erase(0, moved);
  return Status::done(moved);
}

// A pipe takes what fits, and nothing while it is full.
Status Fake_system::write_pipe(const std::string& name, const char* data,
                               std::size_t size) {
  std::string& held = files[name];
  const std::size_t most = pipes[name];
  const std::size_t room = most > held.size() ? most - held.size() : 0;
  if (room == 0 && size > 0) return Status::of(Status::Code::not_ready);
  const std::size_t moved = std::min({size, room, most_per_write});
  held.append(data, moved);
  return Status::done(moved);
}

// Reads from the offset, whatever the descriptor's position, which stays.
Status Fake_system::read_at(int fd, long long offset, char* buffer,
                            std::size_t size) {
  Status result = Status::done();
  Open_file* file = file_of(fd);
  if (!file || file->access != System::Access::read || offset < 0) {
    return Status::failed(file && offset < 0 ? EINVAL : EBADF);
  }
  if (pipes.count(file->name) != 0) return Status::failed(ESPIPE);
  result.moved =
      copy_out(*file, static_cast<std::size_t>(offset), buffer, size);
  return result;
}

// A read of a file's bytes from `offset` on: as many as one read moves,
// none from its end or beyond.
std::size_t Fake_system::copy_out(const Open_file& file, std::size_t offset,
                                  char* buffer, std::size_t size) {
  const std::string& data = files[file.name];
  return data.copy(buffer, std::min(size, most_per_read),
                   std::min(offset, data.size()));
}

Status Fake_system::write_some(int fd, const char* data, std::size_t size) {
  Status result = Status::done();
  std::size_t put = std::min(size, most_per_write);
  if (fd == 1) {
    console_output.append(data, put);
  } else if (fd == 2) {
    error_output.append(data, put);
  } else if (Open_file* file = file_of(fd);
             file && file->access == System::Access::write &&
             pipes.count(file->name) != 0) {
    return write_pipe(file->name, data, put);
  } else if (file && file->access == System::Access::write) {
    std::string& contents = files[file->name];
    const std::size_t room = room_at(contents, file->offset);
    if (room == 0 && size > 0) return Status::failed(ENOSPC);  // no space left
    put = std::min(put, room);
    contents.resize(std::max(contents.size(), file->offset));
    contents.replace(file->offset, put, data, put);
    file->offset += put;
    changed(file->name);
    file_writes_held += signals_held ? 'h' : '-';
  } else {
    return Status::failed(EBADF);
  }
  result.moved = put;
  return result;
}

Status Fake_system::truncate_to(int fd, long long size) {
  Open_file* file = file_of(fd);
  if (!file || file->access != System::Access::write) {
    return Status::failed(EBADF);
  }
  // As on a real system, the offset stays where it was.
  files[file->name].resize(static_cast<std::size_t>(size));
  changed(file->name);
  return Status::done();
}

Status Fake_system::sync_file(int fd, const std::string&) {
  Open_file* file = file_of(fd);
  if (file) synced += file->name + ";";
  return Status::done_if(file != nullptr, EBADF);
}

Status Fake_system::close_file(int fd) {
  Open_file* file = file_of(fd);
  if (file) {
    file->name.clear();
    file->held = Held::nothing;
  }
  return Status::done_if(file != nullptr, EBADF);
}

Status Fake_system::remove_file(const char* name) {
  forget(name);
  return Status::done();
}

// The file keeps its identity and its times under its new name.
Status Fake_system::replace_file(const char* from, const char* to) {
  if (files.count(from) == 0) return Status::failed(ENOENT);
  const File_info moved = info_of(from);
  const std::string contents = files[from];
  forget(from);
  forget(to);
  files[to] = contents;
  file_numbers_[to] = moved.number;
  write_times_[to] = moved.modified;
  permissions_[to] = moved.permissions;
  change_times_[to] = File_time{++clock_, 0};
  return Status::done();
}

void Fake_system::forget(const std::string& name) {
  files.erase(name);
  file_numbers_.erase(name);
  write_times_.erase(name);
  change_times_.erase(name);
  permissions_.erase(name);
}

// Between two regular files open here, as Linux copies them, the disk's
// room bounding it as it does a write; a pipe or the console cannot be
// copied within the system.
Status Fake_system::copy_some(int from, int to, std::size_t size) {
  Status result = Status::done();
  Open_file* source = file_of(from);
  Open_file* target = file_of(to);
  if (!source || !target || source->access != System::Access::read ||
      target->access != System::Access::write) {
    return Status::failed(EBADF);
  }
  if (!copies_within || pipes.count(source->name) != 0 ||
      pipes.count(target->name) != 0) {
    return Status::failed(ENOSYS);
  }
  const std::string& bytes = files[source->name];
  const std::size_t offset = std::min(source->offset, bytes.size());
  const std::size_t got =
      std::min({size, most_per_read, bytes.size() - offset});
  if (got == 0) return result;
  std::string& contents = files[target->name];
  const std::size_t put = std::min(got, room_at(contents, target->offset));
  if (put == 0) return Status::failed(ENOSPC);
  contents.resize(std::max(contents.size(), target->offset));
  contents.replace(target->offset, put, bytes, offset, put);
  source->offset += put;
  target->offset += put;
  changed(target->name);
  result.moved = put;
  return result;
}

Status Fake_system::set_permissions(int fd, unsigned permissions) {
  Open_file* file = file_of(fd);
  if (!file) return Status::failed(EBADF);
  permissions_[file->name] = permissions;
  change_times_[file->name] = File_time{++clock_, 0};
  return Status::done();
}

// A terminal in line mode gives one line a read, as the operator types it.
Status Fake_system::read_console(char* buffer, std::size_t size) {
  const std::size_t left =
      console_input.size() - std::min(console_read_, console_input.size());
  std::size_t most = std::min({size, most_per_read, left});
  if (console_is_terminal) {
    modes_at_read.push_back(terminal);
    if (terminal.line_mode) {
      std::size_t line_end = console_input.find('\n', console_read_);
      if (line_end != std::string::npos) {
        most = std::min(most, line_end + 1 - console_read_);
      }
    }
  }
  // Out of line mode with no minimum, a terminal that has nothing yet
  // gives nothing at once: no end, but no key pressed yet (EAGAIN).
  if (console_is_terminal && !terminal.line_mode &&
      terminal.fewest_bytes == 0 && left == 0 && size > 0 &&
      !console_hung_up_) {
    return Status::of(Status::Code::not_ready);
  }
  const std::size_t moved = console_input.copy(buffer, most, console_read_);
  console_read_ += moved;
  return Status::done(moved);
}

// Keys typed later come now; a terminal with none to come has hung up.
Status Fake_system::wait_until_ready(int fd, bool) {
  if (fd >= first_file_fd && !file_of(fd)) return Status::failed(EBADF);
  if (fd == 0 && console_left().empty()) console_hung_up_ = true;
  console_input += typed_later;
  typed_later.clear();
  return Status::done();
}

Status Fake_system::terminal_modes(int fd, Terminal_modes& modes) {
  if (fd != 0 || !console_is_terminal) return no_terminal(fd);
  modes = terminal;
  return Status::done();
}

Status Fake_system::set_terminal_modes(int fd, const Terminal_modes& modes) {
  if (fd != 0 || !console_is_terminal) return no_terminal(fd);
  terminal = modes;
  return Status::done();
}

Status Fake_system::keep_terminal_modes(int fd) {
  if (fd != 0 || !console_is_terminal) return no_terminal(fd);
  kept_ = terminal;
  modes_kept = true;
  return Status::done();
}

// The kept modes are put back once, and then forgotten.
Status Fake_system::put_back_terminal_modes() {
  const bool kept = modes_kept;
  modes_kept = false;
  if (kept) terminal = kept_;
  return Status::done();
}

Status Fake_system::read_within(int fd, char* buffer, std::size_t size, int) {
  if (fd != 0 || !console_is_terminal) return no_terminal(fd);
  if (console_read_ >= console_input.size()) {
    if (typed_later.empty()) {
      return Status::of(Status::Code::not_ready);  // the time ran out
    }
    console_input += typed_later;
    typed_later.clear();
  }
  return read_console(buffer, size);
}

Status Fake_system::discard_typed_ahead(int fd) {
  if (fd != 0 || !console_is_terminal) return no_terminal(fd);
  if (console_read_ < console_input.size()) {
    discarded += console_input.substr(console_read_);
    console_read_ = console_input.size();
  }
  return Status::done();
}

bool Fake_system::paused_own_way() {
  if (!has_own_pause) return false;
  console_output += "(pause)";
  return true;
}

// The console's code page as the runs leave it, with what it was before.
Status Fake_system::set_console_code_pages(Code_page page) {
  if (!code_page_changed) kept_code_page = code_page;
  code_page_changed = true;
  code_page = page == Code_page::utf8 ? "utf-8" : "ansi";
  return Status::done();
}

Status Fake_system::put_back_console_code_pages() {
  if (code_page_changed) code_page = kept_code_page;
  code_page_changed = false;
  return Status::done();
}

bool Fake_system::console_closes_at_the_end(int) { return console_of_its_own; }
