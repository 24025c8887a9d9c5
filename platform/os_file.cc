#include "os_file.h"

using os_calls::done;
using os_calls::Kind;
using os_calls::Lock_mode;

Os_file::Os_file(os_calls::System& system, const char* name,
                 os_calls::Access access)
    : system_(system), opened_by_name_(true) {
  if (!system_.open_file(name, access, fd_, new_entry_).ok()) {
    fd_ = -1;
    return;
  }
  // Not every system can read a folder as a file, so none is read; and a
  // file that cannot be told from one is not either.
  os_calls::File_info info;
  if (access == os_calls::Access::read &&
      (!describe(info).ok() || info.kind == Kind::directory)) {
    close();
  }
}

Os_file::Os_file(os_calls::System& system, os_calls::Stream which)
    : system_(system), fd_(os_calls::descriptor_of(which)) {
  system_.use_binary(fd_);
}

Os_file::~Os_file() { close(); }

bool Os_file::is_terminal() const {
  return fd_ >= 0 && system_.is_terminal(fd_);
}

bool Os_file::can_read() const {
  os_calls::File_info info;
  return fd_ >= 0 && system_.can_read(fd_) &&
         !(describe(info).ok() && info.kind == Kind::directory);
}

os_calls::Status Os_file::describe(os_calls::File_info& info) const {
  if (!described_) {
    if (fd_ < 0) {
      info_ = os_calls::File_info{};
    } else if (os_calls::Status told = system_.describe(fd_, info_);
               !told.ok()) {
      return told;
    }
    described_ = true;
  }
  info = info_;
  return done();
}

bool Os_file::never_a_data_file(const os_calls::File_info& info) {
  return info.kind == Kind::none || info.kind == Kind::device;
}

bool Os_file::same_file(const os_calls::File_info& one,
                        const os_calls::File_info& other) {
  return !never_a_data_file(one) && !never_a_data_file(other) &&
         one.volume == other.volume && one.number == other.number;
}

Sameness Os_file::same_file_as(const Os_file& other) const {
  os_calls::File_info one;
  os_calls::File_info two;
  if (!describe(one).ok() || !other.describe(two).ok()) {
    return Sameness::unknown;
  }
  return same_file(one, two) ? Sameness::same : Sameness::different;
}

bool Os_file::is_regular() const {
  return described_ && info_.kind == Kind::regular;
}

// Only a lock that another run holds keeps this run from a file: a file
// system that gives no locks lets it go on.
os_calls::Status Os_file::take_for_reading() {
  os_calls::File_info info;
  if (fd_ < 0) return os_calls::failed();
  if (os_calls::Status told = describe(info); !told.ok()) return told;
  watched_ = is_regular();
  if (!watched_) return done();
  os_calls::Status locked = system_.lock_file(fd_, Lock_mode::shared);
  return locked.code == os_calls::Status::Code::held ? locked : done();
}

os_calls::Status Os_file::take_for_writing() {
  os_calls::File_info info;
  if (fd_ < 0) return os_calls::failed();
  if (os_calls::Status told = describe(info); !told.ok()) return told;
  if (!is_regular()) return done();  // a device or a pipe: nothing to empty
  os_calls::Status locked = system_.lock_file(fd_, Lock_mode::exclusive);
  if (locked.code == os_calls::Status::Code::held) return locked;
  return system_.empty_file(fd_);
}

// Makes `call` again while a signal interrupts it or the descriptor is not
// ready yet; returns what it moved, or why it could not.
template <typename Call>
os_calls::Status Os_file::until_done(bool for_writing, Call call) {
  for (;;) {
    os_calls::Status moved = call();
    switch (moved.code) {
      case os_calls::Status::Code::interrupted:
        continue;
      case os_calls::Status::Code::not_ready:
        if (os_calls::Status ready = system_.wait_until_ready(
                fd_, for_writing, os_calls::System::forever);
            !ready.ok()) {
          return ready;
        }
        continue;
      default:
        return moved;
    }
  }
}

std::ptrdiff_t Os_file::read_some(char* buffer, std::size_t size) {
  os_calls::Status got =
      until_done(false, [&] { return system_.read_some(fd_, buffer, size); });
  return got.ok() ? static_cast<std::ptrdiff_t>(got.moved) : -1;
}

// The file's identity, size, time of the last write and time of the last
// change, as at the take: a copy over it, a cut or an append changes one of
// them, even when its writer set the time of the last write back.
bool Os_file::ended_whole() {
  if (!watched_) return true;
  os_calls::File_info now;
  return system_.describe(fd_, now).ok() && now.volume == info_.volume &&
         now.number == info_.number && now.size == info_.size &&
         now.modified == info_.modified && now.changed == info_.changed;
}

bool Os_file::write_all(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    os_calls::Status put =
        until_done(true, [&] { return system_.write_some(fd_, data, left); });
    if (!put.ok() || put.moved == 0) {
      // Take back what was written of a line that could not be finished.
      // Should even that fail, the write's failure is reported all the same.
      if (opened_by_name_) system_.truncate_to(fd_, whole_);
      let_signals_go();
      return false;
    }
    data += put.moved;
    left -= put.moved;
    written_ += static_cast<long long>(put.moved);
  }
  return true;
}

// Only a regular file can be taken back to whole lines, and only its writes
// end at once; a pipe or a device may wait for ever, and keeps every signal.
void Os_file::line_goes_on() {
  if (opened_by_name_ && is_regular() && !holding_) {
    system_.hold_ending_signals();
    holding_ = true;
  }
}

void Os_file::mark_whole() {
  whole_ = written_;
  let_signals_go();
}

void Os_file::let_signals_go() {
  if (!holding_) return;
  holding_ = false;
  system_.release_ending_signals();
}

// A device or a pipe holds nothing to put on a disk.
os_calls::Status Os_file::sync() {
  if (!opened_by_name_ || fd_ < 0 || !is_regular()) return done();
  return system_.sync_file(fd_, new_entry_);
}

os_calls::Status Os_file::close() {
  let_signals_go();
  if (!opened_by_name_ || fd_ < 0) return done();
  os_calls::Status closed = system_.close_file(fd_);
  fd_ = -1;
  return closed;
}
