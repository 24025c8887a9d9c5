// Os_file on POSIX systems: plain descriptors, which never translate bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os_file.h"

namespace {

// Moves a descriptor that took the place of a closed standard stream above
// them, so that console input and output never reach a data file.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

int open_descriptor(const char* name, Os_file::Mode mode) {
  if (mode == Os_file::Mode::write) {
    return above_standard_streams(
        ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  }
  int fd = above_standard_streams(::open(name, O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // A directory cannot be opened as a file on every system we serve, so it is
  // refused here too, before anything else is touched.
  if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

Os_file::Os_file(const char* name, Mode mode)
    : fd_(open_descriptor(name, mode)), owned_(true) {}

Os_file::Os_file(Standard which)
    : fd_(which == Standard::input ? STDIN_FILENO : STDOUT_FILENO) {}

Os_file::~Os_file() { close(); }

bool Os_file::is_terminal() const { return fd_ >= 0 && ::isatty(fd_) == 1; }

std::ptrdiff_t Os_file::read_some(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool Os_file::write_all(const char* data, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    ssize_t put = ::write(fd_, data, left);
    if (put < 0 && errno == EINTR) continue;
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
    static_cast<void>(::ftruncate(fd_, static_cast<off_t>(written_)));
  }
}

bool Os_file::close() {
  if (!owned_ || fd_ < 0) return true;
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
}
