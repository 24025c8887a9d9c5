// Os_file on Windows: runtime descriptors in binary mode, so that the runtime
// translates nothing and the text streams above see the bytes as stored.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "os_file.h"

namespace {

int open_descriptor(const char* name, Os_file::Mode mode) {
  if (mode == Os_file::Mode::write) {
    return ::_open(name,
                   _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
  }
  int fd = ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  struct _stat64 info {};
  if (fd >= 0 &&
      (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR)) {
    ::_close(fd);
    return -1;
  }
  return fd;
}

// The runtime reads and writes at most INT_MAX bytes a call.
unsigned int chunk(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

Os_file::Os_file(const char* name, Mode mode)
    : fd_(open_descriptor(name, mode)), owned_(true) {}

Os_file::Os_file(Standard which) : fd_(which == Standard::input ? 0 : 1) {
  ::_setmode(fd_, _O_BINARY);
}

Os_file::~Os_file() { close(); }

bool Os_file::is_terminal() const { return fd_ >= 0 && ::_isatty(fd_) != 0; }

std::ptrdiff_t Os_file::read_some(char* buffer, std::size_t size) {
  return ::_read(fd_, buffer, chunk(size));
}

bool Os_file::write_all(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    int put = ::_write(fd_, data, chunk(left));
    if (put <= 0) {
      take_back_partial_write();
      return false;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
  }
  written_ += static_cast<long long>(size);
  return true;
}

void Os_file::take_back_partial_write() {
  if (owned_) {
    // Where this fails (a device, say) there is nothing to take back.
    static_cast<void>(::_chsize_s(fd_, written_));
    static_cast<void>(::_lseeki64(fd_, written_, SEEK_SET));
  }
}

bool Os_file::close() {
  if (!owned_ || fd_ < 0) return true;
  int result = ::_close(fd_);
  fd_ = -1;
  return result == 0;
}
