#include "os_file.h"

#include <cerrno>

using Kind = System::Kind;
using Lock_mode = System::Lock_mode;

Status Os_file::describe(System::File_info& info) const {
  if (!described_) {
    if (fd_ < 0) {
      info_ = System::File_info{};
    } else if (Status told = system_.describe(fd_, info_); !told.ok()) {
      return told;
    }
    described_ = true;
  }
  info = info_;
  return Status::done();
}

bool Os_file::never_a_data_file(const System::File_info& info) {
  return info.kind == Kind::none || info.kind == Kind::device;
}

bool Os_file::same_identity(const System::File_info& one,
                            const System::File_info& other) {
  return !never_a_data_file(one) && !never_a_data_file(other) &&
         one.volume == other.volume && one.number == other.number;
}

Same_identity Os_file::same_identity_as(const Os_file& other) const {
  System::File_info one;
  System::File_info two;
  if (!describe(one).ok() || !other.describe(two).ok()) {
    return Same_identity::cannot_tell;
  }
  return same_identity(one, two) ? Same_identity::yes : Same_identity::no;
}

// Makes `call` again while a signal interrupts it or the descriptor is not
// ready yet; returns what it moved, or why it could not.
template <typename Call>
Status Os_file::until_done(bool for_writing, Call call) {
  for (;;) {
    Status moved = call();
    switch (moved.code) {
      case Status::Code::interrupted:
        continue;
      case Status::Code::not_ready:
        if (Status ready = system_.wait_until_ready(fd_, for_writing);
            !ready.ok()) {
          return ready;
        }
        continue;
      default:
        return moved;
    }
  }
}

Status Os_file::read_some(char* buffer, std::size_t size) {
  return until_done(false,
                    [&] { return system_.read_some(fd_, buffer, size); });
}

// A write that moves nothing and tells no error would be made for ever: it
// is a failure of its own.
inline Status Os_file::write_every_byte(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    Status put =
        until_done(true, [&] { return system_.write_some(fd_, data, left); });
    if (!put.ok()) return put;
    if (put.moved == 0) return Status::failed(0);
    data += put.moved;
    left -= put.moved;
  }
  return Status::done(size);
}

Status Os_file::write_all(const char* data, std::size_t size) {
  return write_every_byte(data, size);
}

Standard_stream::Standard_stream(System& system, System::Stream which)
    : Os_file(system, System::descriptor_of(which)) {
  system_.use_binary(fd_);
}

bool Standard_stream::can_read() const {
  System::File_info info;
  return system_.can_read(fd_) &&
         !(describe(info).ok() && info.kind == Kind::directory);
}

// Not every system can read a folder as a file, so none is read.
Named_file::Named_file(System& system, const char* name, System::Access access)
    : Os_file(system, -1) {
  open_failure_ = system_.open_file(name, access, fd_, new_entry_);
  if (!open_failure_.ok()) {
    fd_ = -1;
    return;
  }
  System::File_info info;
  open_failure_ = describe(info);
  if (open_failure_.ok() && access == System::Access::read &&
      info.kind == Kind::directory) {
    open_failure_ = Status::failed(EISDIR);
  }
  if (!open_failure_.ok()) close();
}

Named_file::~Named_file() { close(); }

// Only a lock that another run holds keeps this run from a file: a file
// system that gives no locks lets it go on.
Status Named_file::lock_for_reading() {
  if (fd_ < 0) return open_failure_;
  watched_ = is_regular();
  if (!watched_) return Status::done();
  Status locked = system_.lock_file(fd_, Lock_mode::shared);
  return locked.code == Status::Code::held ? locked : Status::done();
}

Status Named_file::lock_and_empty() {
  if (fd_ < 0) return open_failure_;
  if (!is_regular()) return Status::done();
  Status locked = system_.lock_file(fd_, Lock_mode::exclusive);
  if (locked.code == Status::Code::held) return locked;
  return system_.empty_file(fd_);
}

// The file's identity, size, time of the last write and time of the last
// change, as at the lock: a copy over it, a cut or an append changes one of
// them, even when its writer set the time of the last write back.
bool Named_file::was_read_whole() {
  if (!watched_) return true;
  System::File_info now;
  return system_.describe(fd_, now).ok() && now.volume == info_.volume &&
         now.number == info_.number && now.size == info_.size &&
         now.modified == info_.modified && now.changed == info_.changed;
}

// Only a regular file is taken back to whole lines; a device or a pipe
// cannot be.
Status Named_file::write_all(const char* data, std::size_t size) {
  Status put = write_every_byte(data, size);
  if (put.ok()) {
    written_ += static_cast<long long>(size);
    return put;
  }
  // Take back what was written of a line that could not be finished.
  // Should even that fail, the write's failure is reported all the same.
  if (is_regular()) system_.truncate_to(fd_, whole_);
  let_signals_go();
  return put;
}

// Only a regular file's writes end at once; a pipe or a device may wait for
// ever, and keeps every signal.
void Named_file::line_goes_on() {
  if (is_regular() && !holding_) {
    system_.hold_ending_signals();
    holding_ = true;
  }
}

Status Named_file::whole_up_to_here() {
  whole_ = written_;
  let_signals_go();
  if (!syncs_every_line_ || synced_ == written_) return Status::done();
  return sync();
}

void Named_file::let_signals_go() {
  if (!holding_) return;
  holding_ = false;
  system_.release_ending_signals();
}

// The new file's name needs to reach the disk once only.
Status Named_file::sync() {
  if (fd_ < 0 || !is_regular()) return Status::done();
  Status synced = system_.sync_file(fd_, new_entry_);
  if (synced.ok()) {
    synced_ = written_;
    new_entry_.clear();
  }
  return synced;
}

Status Named_file::close() {
  let_signals_go();
  if (fd_ < 0) return Status::done();
  Status closed = system_.close_file(fd_);
  fd_ = -1;
  return closed;
}
