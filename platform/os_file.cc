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
  return fd_ >= 0 && os_calls::lock_for_writing(fd_) &&
         os_calls::empty_file(fd_);
}

std::ptrdiff_t Os_file::read_some(char* buffer, std::size_t size) {
  return os_calls::read_some(fd_, buffer, size);
}

bool Os_file::write_all(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    std::ptrdiff_t put = os_calls::write_some(fd_, data, left);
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
