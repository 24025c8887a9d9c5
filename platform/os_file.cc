#include "os_file.h"

#include "os_calls.h"

using os_calls::Kind;
using os_calls::Lock;
using os_calls::Lock_mode;

Os_file::Os_file(const char* name, Mode mode)
    : fd_(os_calls::open_file(name, mode, new_entry_)), owned_(true) {}

Os_file::Os_file(Standard which) : fd_(os_calls::standard_stream(which)) {}

Os_file::~Os_file() { close(); }

bool Os_file::is_terminal() const {
  return fd_ >= 0 && os_calls::is_terminal(fd_);
}

bool Os_file::can_read() const { return fd_ >= 0 && os_calls::can_read(fd_); }

bool Os_file::describe(Info& info) const {
  if (!described_) {
    if (fd_ < 0) {
      info_ = Info{};
    } else if (!os_calls::describe(fd_, info_)) {
      return false;
    }
    described_ = true;
  }
  info = info_;
  return true;
}

bool Os_file::describe_named(const char* name, Info& info) {
  return os_calls::describe_named(name, info);
}

bool Os_file::never_a_data_file(const Info& info) {
  return info.kind == Kind::none || info.kind == Kind::device;
}

bool Os_file::same_file(const Info& one, const Info& other) {
  return !never_a_data_file(one) && !never_a_data_file(other) &&
         one.volume == other.volume && one.number == other.number;
}

Sameness Os_file::same_file_as(const Os_file& other) const {
  Info one;
  Info two;
  if (!describe(one) || !other.describe(two)) return Sameness::unknown;
  return same_file(one, two) ? Sameness::same : Sameness::different;
}

bool Os_file::is_regular() const {
  return described_ && info_.kind == Kind::regular;
}

bool Os_file::take_for_reading() {
  Info info;
  if (fd_ < 0 || !describe(info)) return false;
  watched_ = is_regular();
  return !watched_ || os_calls::lock_file(fd_, Lock_mode::shared) != Lock::held;
}

bool Os_file::take_for_writing() {
  Info info;
  if (fd_ < 0 || !describe(info)) return false;
  if (!is_regular()) return true;  // a device or a pipe: nothing to empty
  return os_calls::lock_file(fd_, Lock_mode::exclusive) != Lock::held &&
         os_calls::empty_file(fd_);
}

// Makes `call` again while a signal interrupts it or the descriptor is not
// ready yet; returns what it moved, or -1 on a failure.
template <typename Call>
std::ptrdiff_t Os_file::until_done(bool for_writing, Call call) {
  for (;;) {
    os_calls::Transfer moved = call();
    switch (moved.trouble) {
      case os_calls::Trouble::moved:
        return static_cast<std::ptrdiff_t>(moved.bytes);
      case os_calls::Trouble::interrupted:
        continue;
      case os_calls::Trouble::not_ready:
        if (os_calls::wait_until_ready(fd_, for_writing)) continue;
        return -1;
      case os_calls::Trouble::failed:
        return -1;
    }
  }
}

std::ptrdiff_t Os_file::read_some(char* buffer, std::size_t size) {
  return until_done(false,
                    [&] { return os_calls::read_some(fd_, buffer, size); });
}

// The file's identity, size and time of the last write, as at the take: a
// copy over it, a cut or an append changes one of them.
bool Os_file::ended_whole() {
  if (!watched_) return true;
  Info now;
  return os_calls::describe(fd_, now) && now.volume == info_.volume &&
         now.number == info_.number && now.size == info_.size &&
         now.modified == info_.modified;
}

bool Os_file::write_all(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    std::ptrdiff_t put =
        until_done(true, [&] { return os_calls::write_some(fd_, data, left); });
    if (put <= 0) {
      // Take back what was written of a line that could not be finished.
      if (owned_) os_calls::truncate_to(fd_, whole_);
      let_signals_go();
      return false;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
    written_ += put;
  }
  return true;
}

// Only a regular file can be taken back to whole lines, and only its writes
// end at once; a pipe or a device may wait for ever, and keeps every signal.
void Os_file::line_goes_on() {
  if (owned_ && is_regular() && !holding_) {
    os_calls::hold_ending_signals();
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
  os_calls::release_ending_signals();
}

// A device or a pipe holds nothing to put on a disk.
bool Os_file::sync() {
  return !owned_ || fd_ < 0 || !is_regular() ||
         os_calls::sync_file(fd_, new_entry_);
}

bool Os_file::close() {
  let_signals_go();
  if (!owned_ || fd_ < 0) return true;
  bool closed = os_calls::close_file(fd_);
  fd_ = -1;
  return closed;
}
