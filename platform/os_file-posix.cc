// The system calls of Os_file on POSIX systems: plain descriptors, which
// never translate bytes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "os_calls.h"

static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit offsets");

namespace {

// Moves a descriptor that took the place of a closed standard stream above
// them, so that console input and output never reach a data file.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

// A file-size limit then makes a write fail, as a full disk does, instead of
// killing the program in the middle of a line.
void fail_writes_beyond_the_size_limit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace

namespace os_calls {

int open_file(const char* name, Os_file::Mode mode) {
  if (mode == Os_file::Mode::write) {
    fail_writes_beyond_the_size_limit();
    return above_standard_streams(
        ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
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
  switch (which) {
    case Os_file::Standard::input:
      return STDIN_FILENO;
    case Os_file::Standard::output:
      return STDOUT_FILENO;
    case Os_file::Standard::error:
      break;
  }
  return STDERR_FILENO;
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool same_file(int fd, int other_fd) {
  struct stat one {};
  struct stat other {};
  return ::fstat(fd, &one) == 0 && ::fstat(other_fd, &other) == 0 &&
         S_ISREG(one.st_mode) && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

bool lock_for_writing(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) return true;  // no locks here: take it as it is
  }
  return true;
}

bool empty_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) == 0;
}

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
  // Nothing more can be done when even this fails: the write that failed is
  // reported all the same.
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return;
}

bool close_file(int fd) { return ::close(fd) == 0; }

}  // namespace os_calls
