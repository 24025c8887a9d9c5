// The system calls of Os_file on POSIX systems: plain descriptors, which
// never translate bytes.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include "os_calls.h"

static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit offsets");

namespace {

using os_calls::File_info;
using os_calls::Kind;

// Moves a descriptor that took the place of a closed standard stream above
// them, so that console input and output never reach a data file.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

constexpr int write_flags = O_WRONLY | O_CLOEXEC;
constexpr mode_t everyone_may_read_and_write = 0666;

// The folder part of a path, with its slash: "" for a name of the current
// directory.
std::string folder_part(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path where a chain of links that starts at `name` ends: at a name
// that is no link. False, with errno set, when there is no such end (a loop
// of links) or a link cannot be read.
bool end_of_links(const char* name, std::string& path) {
  constexpr int most_links = 40;  // as many as the system follows itself
  path = name;
  for (int link = 0; link <= most_links; ++link) {
    char target[PATH_MAX];
    ssize_t size = ::readlink(path.c_str(), target, sizeof target);
    if (size < 0) return errno == EINVAL || errno == ENOENT;  // no link
    if (static_cast<std::size_t>(size) == sizeof target) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(target, static_cast<std::size_t>(size));
    path = next[0] == '/' ? next : folder_part(path) + next;
  }
  errno = ELOOP;
  return false;
}

// Opens a file for writing, creating it if missing, and gives the path of
// the entry that this open created: its folder then has to reach the disk
// too. An existing file takes one open, a new one two.
int open_for_writing(const char* name, std::string& new_entry) {
  int fd = ::open(name, write_flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd =
      ::open(name, write_flags | O_CREAT | O_EXCL, everyone_may_read_and_write);
  if (fd >= 0) {
    new_entry = name;
    return fd;
  }
  if (errno != EEXIST) return -1;
  // A link to a file that is not there yet: the file is made where the
  // links lead, and that folder receives the new entry.
  std::string target;
  if (!end_of_links(name, target)) return -1;
  fd = ::open(target.c_str(), write_flags | O_CREAT | O_EXCL,
              everyone_may_read_and_write);
  if (fd >= 0) {
    new_entry = target;
    return fd;
  }
  // Another program made it meanwhile.
  return errno == EEXIST ? ::open(target.c_str(), write_flags) : -1;
}

Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return Kind::regular;
  if (S_ISDIR(mode)) return Kind::directory;
  if (S_ISCHR(mode)) return Kind::device;
  return Kind::other;
}

File_info info_of(const struct stat& status) {
  File_info info;
  info.kind = kind_of(status.st_mode);
  info.volume = static_cast<unsigned long long>(status.st_dev);
  info.number = static_cast<unsigned long long>(status.st_ino);
  info.size = static_cast<long long>(status.st_size);
  constexpr long long nanoseconds = 1000000000;
  info.modified = static_cast<long long>(status.st_mtim.tv_sec) * nanoseconds +
                  static_cast<long long>(status.st_mtim.tv_nsec);
  return info;
}

// What a read(2) or write(2) that returned `result` did.
os_calls::Transfer transfer(ssize_t result) {
  if (result >= 0) {
    return {static_cast<std::size_t>(result), os_calls::Trouble::moved};
  }
  if (errno == EINTR) return {0, os_calls::Trouble::interrupted};
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    return {0, os_calls::Trouble::not_ready};
  }
  return {0, os_calls::Trouble::failed};
}

// A terminal out of canonical mode (a caller left it so) gives nothing,
// at once or after its time-out, while no key has come: that is not its
// end, which is a hang-up. In canonical mode nothing is Ctrl+D, the end.
bool waits_for_a_key(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0 || (modes.c_lflag & ICANON) != 0) {
    return false;
  }
  pollfd hang_up{fd, POLLIN, 0};
  if (::poll(&hang_up, 1, 0) < 0) return errno == EINTR;
  return (hang_up.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

// The folder that holds the entry `path`.
std::string folder_of(const std::string& path) {
  std::string folder = folder_part(path);
  if (folder.empty()) return ".";
  return folder;
}

// A folder that may be written but not read (mode 0300) cannot be opened
// to be synced: syncing the file system that holds the file puts the entry
// on disk as well, since an entry lives on the file system of its file.
bool sync_folder_of(int fd, const std::string& path) {
  int folder =
      ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return ::syncfs(fd) == 0;
  bool synced = ::fsync(folder) == 0;
  return ::close(folder) == 0 && synced;
}

// The catchable signals whose default action ends the program; the ones
// that the program ignores from the start (a reader that has gone, a
// file-size limit) are not among them.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
};

sigset_t mask_before_hold;

}  // namespace

namespace os_calls {

void prepare_process() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

int open_file(const char* name, Access access, std::string& new_entry) {
  new_entry.clear();
  if (access == Access::write) {
    return above_standard_streams(open_for_writing(name, new_entry));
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

bool can_read(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) return false;
  struct stat info {};
  return ::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode);
}

bool describe(int fd, File_info& info) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    info = File_info{};
    return errno == EBADF;  // a closed descriptor is no file
  }
  info = info_of(status);
  return true;
}

bool describe_named(const char* name, File_info& info) {
  struct stat status {};
  if (::stat(name, &status) != 0) {
    info = File_info{};
    return errno == ENOENT;  // a name that leads to no file
  }
  info = info_of(status);
  return true;
}

Lock lock_file(int fd, Lock_mode mode) {
  const int how = (mode == Lock_mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(fd, how) != 0) {
    if (errno == EWOULDBLOCK) return Lock::held;
    if (errno != EINTR) return Lock::not_there;  // no locks to be had
  }
  return Lock::taken;
}

bool empty_file(int fd) { return ::ftruncate(fd, 0) == 0; }

Transfer read_some(int fd, char* buffer, std::size_t size) {
  ssize_t got = ::read(fd, buffer, size);
  if (got == 0 && size > 0 && waits_for_a_key(fd)) {
    return {0, Trouble::not_ready};
  }
  return transfer(got);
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

void hold_ending_signals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : ending_signals) sigaddset(&ending, signal_number);
  ::sigprocmask(SIG_BLOCK, &ending, &mask_before_hold);
}

void release_ending_signals() {
  ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

bool sync_file(int fd, const std::string& new_entry) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return new_entry.empty() || sync_folder_of(fd, new_entry);
}

bool close_file(int fd) { return ::close(fd) == 0; }

}  // namespace os_calls
