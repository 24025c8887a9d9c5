// The system calls of Os_file and the console on POSIX systems: plain
// descriptors, which never translate bytes.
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
#include "pause.h"

static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit offsets");

namespace {

using os_calls::done;
using os_calls::done_if;
using os_calls::failed;
using os_calls::File_info;
using os_calls::Kind;
using os_calls::Status;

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

// A time of the file system, in nanoseconds since the epoch.
long long nanoseconds_of(const timespec& time) {
  constexpr long long nanoseconds = 1000000000;
  return static_cast<long long>(time.tv_sec) * nanoseconds +
         static_cast<long long>(time.tv_nsec);
}

File_info info_of(const struct stat& status) {
  File_info info;
  info.kind = kind_of(status.st_mode);
  info.volume = static_cast<unsigned long long>(status.st_dev);
  info.number = static_cast<unsigned long long>(status.st_ino);
  info.size = static_cast<long long>(status.st_size);
  info.modified = nanoseconds_of(status.st_mtim);
  info.changed = nanoseconds_of(status.st_ctim);
  return info;
}

// What a read(2) or write(2) that returned `result` did.
Status transfer(ssize_t result) {
  if (result >= 0) return done(static_cast<std::size_t>(result));
  if (errno == EINTR) return {Status::Code::interrupted};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {Status::Code::not_ready};
  return failed();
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

sigset_t mask_before_hold;

class Posix_system final : public os_calls::System {
 public:
  void prepare_process() override;
  Status open_file(const char* name, os_calls::Access access, int& fd,
                   std::string& new_entry) override;
  const char* line_end() const override { return "\n"; }
  void use_binary(int) override {}  // nothing here translates
  bool is_terminal(int fd) override { return ::isatty(fd) == 1; }
  bool can_read(int fd) override;
  Status describe(int fd, File_info& info) override;
  Status describe_named(const char* name, File_info& info) override;
  Status lock_file(int fd, os_calls::Lock_mode mode) override;
  Status empty_file(int fd) override {
    return done_if(::ftruncate(fd, 0) == 0);
  }
  Status read_some(int fd, char* buffer, std::size_t size) override;
  Status write_some(int fd, const char* data, std::size_t size) override {
    return transfer(::write(fd, data, size));
  }
  Status wait_until_ready(int fd, bool for_writing, int milliseconds) override;
  Status truncate_to(int fd, long long size) override {
    return done_if(::ftruncate(fd, static_cast<off_t>(size)) == 0);
  }
  void hold_ending_signals() override;
  void release_ending_signals() override;
  Status sync_file(int fd, const std::string& new_entry) override;
  Status close_file(int fd) override { return done_if(::close(fd) == 0); }
  void pause_console(int input, Byte_source& keys, std::istream& in,
                     std::ostream& out) override {
    ::pause_console(*this, input, keys, in, out);
  }
  void hold_line_mode(int input) override { ::hold_line_mode(input); }
  void release_line_mode() override { ::release_line_mode(); }
  bool console_closes_at_the_end(int input) override {
    return ::console_closes_at_the_end(input);
  }
};

void Posix_system::prepare_process() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

Status Posix_system::open_file(const char* name, os_calls::Access access,
                               int& fd, std::string& new_entry) {
  new_entry.clear();
  if (access == os_calls::Access::write) {
    fd = above_standard_streams(open_for_writing(name, new_entry));
    return done_if(fd >= 0);
  }
  fd = above_standard_streams(::open(name, O_RDONLY | O_CLOEXEC));
  return done_if(fd >= 0);
}

bool Posix_system::can_read(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

Status Posix_system::describe(int fd, File_info& info) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    info = File_info{};
    return done_if(errno == EBADF);  // a closed descriptor is no file
  }
  info = info_of(status);
  return done();
}

Status Posix_system::describe_named(const char* name, File_info& info) {
  struct stat status {};
  if (::stat(name, &status) != 0) {
    info = File_info{};
    return done_if(errno == ENOENT);  // a name that leads to no file
  }
  info = info_of(status);
  return done();
}

Status Posix_system::lock_file(int fd, os_calls::Lock_mode mode) {
  const int how =
      (mode == os_calls::Lock_mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(fd, how) != 0) {
    if (errno == EWOULDBLOCK) return {Status::Code::held};
    if (errno != EINTR) return {Status::Code::no_locks};
  }
  return done();
}

Status Posix_system::read_some(int fd, char* buffer, std::size_t size) {
  ssize_t got = ::read(fd, buffer, size);
  if (got == 0 && size > 0 && waits_for_a_key(fd)) {
    return {Status::Code::not_ready};
  }
  return transfer(got);
}

Status Posix_system::wait_until_ready(int fd, bool for_writing,
                                      int milliseconds) {
  pollfd ready{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
  for (;;) {
    int got = ::poll(&ready, 1, milliseconds);
    if (got > 0) return done();
    if (got == 0) return {Status::Code::not_ready};  // the time ran out
    if (errno != EINTR) return failed();
  }
}

// Every signal that can be blocked is held, the real-time ones too: any of
// them may end the program, and none may tear the line. A fault that the
// program itself raises (a bad address, say) is delivered all the same,
// for the system does not let it be blocked.
void Posix_system::hold_ending_signals() {
  sigset_t every;
  sigfillset(&every);
  ::sigprocmask(SIG_BLOCK, &every, &mask_before_hold);
}

void Posix_system::release_ending_signals() {
  ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

Status Posix_system::sync_file(int fd, const std::string& new_entry) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return failed();
  }
  return done_if(new_entry.empty() || sync_folder_of(fd, new_entry));
}

}  // namespace

os_calls::System& os_calls::this_system() {
  static Posix_system system;
  return system;
}
