// The system calls of Os_file on Windows: runtime descriptors in binary mode,
// so that the runtime translates nothing and the text streams above see the
// bytes as stored.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "os_calls.h"

namespace {

// The runtime reads and writes at most INT_MAX bytes a call.
unsigned int chunk(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

namespace os_calls {

int open_file(const char* name, Os_file::Mode mode) {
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

int standard_stream(Os_file::Standard which) {
  int fd = which == Os_file::Standard::input ? 0 : 1;
  ::_setmode(fd, _O_BINARY);
  return fd;
}

bool is_terminal(int fd) { return ::_isatty(fd) != 0; }

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size) {
  return ::_read(fd, buffer, chunk(size));
}

std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, chunk(size));
}

void truncate_to(int fd, long long size) {
  if (::_chsize_s(fd, size) == 0) ::_lseeki64(fd, size, SEEK_SET);
}

bool close_file(int fd) { return ::_close(fd) == 0; }

}  // namespace os_calls
