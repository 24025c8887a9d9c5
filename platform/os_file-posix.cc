// The system calls of Os_file on POSIX systems: plain descriptors, which
// never translate bytes.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "os_calls.h"

static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit offsets");

namespace {

using os_calls::Sameness;

// Moves a descriptor that took the place of a closed standard stream above
// them, so that console input and output never reach a data file.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

// Opens a file for writing, creating it if missing, and tells whether this
// open created it: the name's directory then has to reach the disk too.
int open_for_writing(const char* name, bool& created) {
  constexpr int flags = O_WRONLY | O_CLOEXEC;
  constexpr mode_t everyone_may_read_and_write = 0666;
  // A second try covers a file removed between the two opens.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd =
        ::open(name, flags | O_CREAT | O_EXCL, everyone_may_read_and_write);
    if (fd >= 0 || errno != EEXIST) {
      created = fd >= 0;
      return fd;
    }
    fd = ::open(name, flags);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  // A name that exists but leads nowhere (a link to a missing file): the
  // file made behind it may be new.
  created = true;
  return ::open(name, flags | O_CREAT, everyone_may_read_and_write);
}

bool look_up(int fd, struct stat& info) { return ::fstat(fd, &info) == 0; }

// A character device (a terminal, a null or a full one) is read and written
// at once without loss, and is never taken as the same file.
Sameness compare(const struct stat& one, const struct stat& other) {
  if (S_ISCHR(one.st_mode) || S_ISCHR(other.st_mode)) {
    return Sameness::different;
  }
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino
             ? Sameness::same
             : Sameness::different;
}

bool is_regular(int fd) {
  struct stat info {};
  return look_up(fd, info) && S_ISREG(info.st_mode);
}

// What a read(2) or write(2) that returned `result` did.
os_calls::Transfer transfer(ssize_t result) {
  if (result >= 0) {
    return {static_cast<std::size_t>(result), os_calls::Trouble::none};
  }
  if (errno == EINTR) return {0, os_calls::Trouble::interrupted};
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    return {0, os_calls::Trouble::not_ready};
  }
  return {0, os_calls::Trouble::failed};
}

// The directory that holds the entry `name`: the part before its last
// slash, or the current directory.
std::string directory_of(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return ".";
  if (slash == name) return "/";
  return std::string(name, slash);
}

bool sync_directory_of(const char* name) {
  int dir =
      ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool synced = ::fsync(dir) == 0;
  return ::close(dir) == 0 && synced;
}

}  // namespace

namespace os_calls {

void prepare_process() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

int open_file(const char* name, Access access, bool& created) {
  created = false;
  if (access == Access::write) {
    return above_standard_streams(open_for_writing(name, created));
  }
  int fd = above_standard_streams(::open(name, O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

const char* line_end() { return "\n"; }

int standard_stream(Stream which) {
  switch (which) {
    case Stream::input:
      return STDIN_FILENO;
    case Stream::output:
      return STDOUT_FILENO;
    case Stream::error:
      break;
  }
  return STDERR_FILENO;
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

Sameness same_file(int fd, int other_fd) {
  struct stat one {};
  struct stat other {};
  if (!look_up(fd, one) || !look_up(other_fd, other)) {
    return errno == EBADF ? Sameness::different : Sameness::unknown;
  }
  return compare(one, other);
}

Sameness same_file_as_named(int fd, const char* name) {
  struct stat one {};
  struct stat other {};
  if (!look_up(fd, one)) {
    return errno == EBADF ? Sameness::different : Sameness::unknown;
  }
  if (::stat(name, &other) != 0) {
    return errno == ENOENT ? Sameness::different : Sameness::unknown;
  }
  return compare(one, other);
}

Lock lock_for_writing(int fd) {
  if (!is_regular(fd)) return Lock::not_there;  // a device or a pipe
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Lock::held;
    if (errno != EINTR) return Lock::not_there;  // a file system without
  }
  return Lock::taken;
}

bool empty_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) == 0;
}

Transfer read_some(int fd, char* buffer, std::size_t size) {
  return transfer(::read(fd, buffer, size));
}

Transfer write_some(int fd, const char* data, std::size_t size) {
  return transfer(::write(fd, data, size));
}

bool wait_until_ready(int fd, bool for_writing) {
  pollfd ready{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

void truncate_to(int fd, long long size) {
  // Nothing more can be done when even this fails: the write that failed is
  // reported all the same.
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return;
}

bool sync_file(int fd, const char* name, bool new_name) {
  if (!is_regular(fd)) return true;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return !new_name || sync_directory_of(name);
}

bool close_file(int fd) { return ::close(fd) == 0; }

}  // namespace os_calls
