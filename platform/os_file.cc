#include "os_file.h"

#include "os_calls.h"

Os_file::Os_file(const char* name, Mode mode)
    : name_(name),
      fd_(os_calls::open_file(name, mode, created_)),
      owned_(true) {}

Os_file::Os_file(Standard which) : fd_(os_calls::standard_stream(which)) {}

Os_file::~Os_file() { close(); }

bool Os_file::is_terminal() const {
  return fd_ >= 0 && os_calls::is_terminal(fd_);
}

Sameness Os_file::same_file_as(const Os_file& other) const {
  if (fd_ < 0 || other.fd_ < 0) return Sameness::different;
  return os_calls::same_file(fd_, other.fd_);
}

Sameness Os_file::same_file_as(const char* name) const {
  if (fd_ < 0) return Sameness::different;
  return os_calls::same_file_as_named(fd_, name);
}

bool Os_file::take_for_writing() {
  return fd_ >= 0 && os_calls::lock_for_writing(fd_) != os_calls::Lock::held &&
         os_calls::empty_file(fd_);
}

// Makes `call` again while a signal interrupts it or the descriptor is not
// ready yet; returns what it moved, or -1 on a failure.
template <typename Call>
std::ptrdiff_t Os_file::until_done(bool for_writing, Call call) {
  for (;;) {
    os_calls::Transfer moved = call();
    switch (moved.trouble) {
      case os_calls::Trouble::none:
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

bool Os_file::write_all(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    std::ptrdiff_t put =
        until_done(true, [&] { return os_calls::write_some(fd_, data, left); });
    if (put <= 0) {
      // Take back what was written of a line that could not be finished.
      if (owned_) os_calls::truncate_to(fd_, whole_);
      return false;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
    written_ += put;
  }
  return true;
}

bool Os_file::sync() {
  return !owned_ || fd_ < 0 || os_calls::sync_file(fd_, name_, created_);
}

bool Os_file::close() {
  if (!owned_ || fd_ < 0) return true;
  bool closed = os_calls::close_file(fd_);
  fd_ = -1;
  return closed;
}
