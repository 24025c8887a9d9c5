// The system calls of Os_file on POSIX systems: plain descriptors, which
// never translate bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os_calls.h"

namespace {

// Moves a descriptor that took the place of a closed standard stream above
// them, so that console input and output never reach a data file.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

}  // namespace

namespace os_calls {

int open_file(const char* name, Os_file::Mode mode) {
  if (mode == Os_file::Mode::write) {
    return above_standard_streams(
        ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  }
  int fd = above_standard_streams(::open(name, O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int standard_stream(Os_file::Standard which) {
  return which == Os_file::Standard::input ? STDIN_FILENO : STDOUT_FILENO;
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::ptrdiff_t write_some(int fd, const char* data, std::size_t size) {
  for (;;) {
    ssize_t put = ::write(fd, data, size);
    if (put >= 0 || errno != EINTR) return put;
  }
}

void truncate_to(int fd, long long size) {
  static_cast<void>(::ftruncate(fd, static_cast<off_t>(size)));
}

bool close_file(int fd) { return ::close(fd) == 0; }

}  // namespace os_calls
