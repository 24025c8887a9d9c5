// The system calls of Os_file and the console on Linux: plain descriptors,
// which never translate bytes, and the terminal's modes. Most of it is
// POSIX; syncfs(), the times in nanoseconds and some signals are Linux's.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include "signals-linux.h"
#include "system.h"

static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit offsets");

namespace {

using File_info = System::File_info;
using Kind = System::Kind;
using Terminal_modes = System::Terminal_modes;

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

// The answers of flock(2) that mean "this file system gives no locks": an
// NFS mount without its lock service, a file system that has none, or a
// sandbox that leaves the call out. Any other (EPERM, EIO, EBADF) is a
// failure of the file.
bool gives_no_locks(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return Kind::regular;
  if (S_ISDIR(mode)) return Kind::directory;
  if (S_ISCHR(mode)) return Kind::device;
  return Kind::other;
}

// A time of the file system as it gives it, seconds and nanoseconds apart:
// a year past 2262 or before 1677 has more nanoseconds than 64 bits hold.
System::File_time time_of(const timespec& time) {
  return {static_cast<long long>(time.tv_sec),
          static_cast<long long>(time.tv_nsec)};
}

File_info info_of(const struct stat& status) {
  File_info info;
  info.kind = kind_of(status.st_mode);
  info.volume = static_cast<unsigned long long>(status.st_dev);
  info.number = static_cast<unsigned long long>(status.st_ino);
  info.size = static_cast<long long>(status.st_size);
  info.modified = time_of(status.st_mtim);
  info.changed = time_of(status.st_ctim);
  info.permissions = static_cast<unsigned>(status.st_mode & 0777);
  return info;
}

// What a read(2) or write(2) that returned `result` did.
Status transfer(ssize_t result) {
  if (result >= 0) return Status::done(static_cast<std::size_t>(result));
  if (errno == EINTR) return Status::of(Status::Code::interrupted);
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    return Status::of(Status::Code::not_ready);
  }
  return Status::failed(errno);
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

// The signals that the table says are held during a long line, or that
// put the terminal back first, the real-time ones included.
sigset_t signals_that(bool Signal_use::*use) {
  sigset_t chosen;
  sigemptyset(&chosen);
  for (const Signal_use& signal : signal_uses) {
    if (!(signal.*use)) continue;
    if (signal.number != real_time) {
      sigaddset(&chosen, signal.number);
      continue;
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
      sigaddset(&chosen, number);
    }
  }
  return chosen;
}

sigset_t mask_before_hold;

// The terminal whose modes are kept, and those modes; the signal handlers
// put them back. Each handler holds back the others while it runs: that
// set is made once, before any handler is taken, so that no handler needs
// to make it.
int kept_terminal = -1;
termios kept_modes{};
sigset_t handled_mask;

void set_modes_now(int fd, const termios& modes) {
  while (::tcsetattr(fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

// Takes the signal's default action now, with the signal let through.
void take_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
}

// What a signal that ends the program says first (say_when_ended()).
const char* volatile words_when_ended = nullptr;
volatile std::size_t words_size = 0;

void say_words_when_ended() {
  const char* words = words_when_ended;
  for (std::size_t left = words ? words_size : 0; left > 0;) {
    const ssize_t put = ::write(STDERR_FILENO, words, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    words += put;
    left -= static_cast<std::size_t>(put);
  }
}

// Puts the kept modes back, where there are, and says the words, where
// there are, before the signal ends the program; a stop says nothing.
extern "C" void on_ending_signal(int signal_number) {
  const int saved_errno = errno;
  const int terminal = kept_terminal;
  termios at_signal{};
  const bool known = terminal >= 0 && ::tcgetattr(terminal, &at_signal) == 0;
  if (terminal >= 0) set_modes_now(terminal, kept_modes);
  if (signal_number != SIGTSTP) say_words_when_ended();
  take_default_action(signal_number);
  // Only a stop returns here, once the program is continued.
  struct sigaction again {};
  again.sa_handler = on_ending_signal;
  again.sa_mask = handled_mask;
  ::sigaction(signal_number, &again, nullptr);
  if (known) set_modes_now(terminal, at_signal);
  errno = saved_errno;
}

// Room for every signal's number: Linux has 64, a few systems 128.
constexpr int signal_room = 129;

// The handlers for as long as modes are kept or words are to be said; a
// signal that the program was started ignoring (or ignores itself) stays
// ignored. Taking them twice takes them once.
class Signal_handlers {
 public:
  void take() {
    if (taken_any_) return;
    taken_any_ = true;
    handled_mask = signals_that(&Signal_use::restores);
    struct sigaction ours {};
    ours.sa_handler = on_ending_signal;
    ours.sa_mask = handled_mask;
    for (int number = 1; number < signal_room; ++number) {
      taken_[number] = false;
      if (sigismember(&ours.sa_mask, number) != 1 ||
          ::sigaction(number, nullptr, &previous_[number]) != 0 ||
          previous_[number].sa_handler == SIG_IGN) {
        continue;
      }
      taken_[number] = ::sigaction(number, &ours, nullptr) == 0;
    }
  }
  void give_back() {
    for (int number = 1; number < signal_room; ++number) {
      if (taken_[number]) ::sigaction(number, &previous_[number], nullptr);
      taken_[number] = false;
    }
    taken_any_ = false;
  }

 private:
  bool taken_any_ = false;
  struct sigaction previous_[signal_room] = {};
  bool taken_[signal_room] = {};
};

Signal_handlers handlers;

// The handlers are ours while either needs them.
void handlers_as_needed() {
  if (kept_terminal >= 0 || words_when_ended) {
    handlers.take();
  } else {
    handlers.give_back();
  }
}

bool has(tcflag_t flags, tcflag_t flag) { return (flags & flag) != 0; }

void set_flag(tcflag_t& flags, tcflag_t flag, bool on) {
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

Terminal_modes modes_of(const termios& modes) {
  Terminal_modes ours;
  ours.line_mode = has(modes.c_lflag, ICANON);
  ours.echo = has(modes.c_lflag, ECHO);
  ours.cr_read_as_lf = has(modes.c_iflag, ICRNL);
  ours.cr_dropped = has(modes.c_iflag, IGNCR);
  ours.lf_read_as_cr = has(modes.c_iflag, INLCR);
  ours.fewest_bytes = modes.c_cc[VMIN];
  ours.wait_tenths = modes.c_cc[VTIME];
  return ours;
}

void apply(const Terminal_modes& ours, termios& modes) {
  set_flag(modes.c_lflag, ICANON, ours.line_mode);
  set_flag(modes.c_lflag, ECHO, ours.echo);
  set_flag(modes.c_iflag, ICRNL, ours.cr_read_as_lf);
  set_flag(modes.c_iflag, IGNCR, ours.cr_dropped);
  set_flag(modes.c_iflag, INLCR, ours.lf_read_as_cr);
  modes.c_cc[VMIN] = static_cast<cc_t>(ours.fewest_bytes);
  modes.c_cc[VTIME] = static_cast<cc_t>(ours.wait_tenths);
}

class Linux_system final : public System {
 public:
  void prepare_process() override;
  Status open_file(const char* name, Access access, int& fd,
                   std::string& new_entry) override;
  const char* line_end() const override { return "\n"; }
  const char* own_help_option() const override { return nullptr; }
  // A terminal takes the bytes as they are: the list's go to it unchanged.
  Status set_console_code_pages(Code_page) override { return Status::done(); }
  Status put_back_console_code_pages() override { return Status::done(); }
  int runtime_error_of(const Status& failure) const override;
  void use_binary(int) override {}  // nothing here translates
  bool is_terminal(int fd) override { return ::isatty(fd) == 1; }
  int terminal_columns(int fd) override;
  bool can_read(int fd) override;
  Status describe(int fd, File_info& info) override;
  Status describe_named(const char* name, File_info& info) override;
  Status lock_file(int fd, Lock_mode mode) override;
  Status empty_file(int fd) override {
    return Status::done_if(::ftruncate(fd, 0) == 0, errno);
  }
  Status read_some(int fd, char* buffer, std::size_t size) override;
  Status write_some(int fd, const char* data, std::size_t size) override {
    return transfer(::write(fd, data, size));
  }
  Status read_at(int fd, long long offset, char* buffer,
                 std::size_t size) override {
    return transfer(::pread(fd, buffer, size, static_cast<off_t>(offset)));
  }
  Status wait_until_ready(int fd, bool for_writing) override;
  Status truncate_to(int fd, long long size) override {
    return Status::done_if(::ftruncate(fd, static_cast<off_t>(size)) == 0,
                           errno);
  }
  void hold_ending_signals() override;
  void release_ending_signals() override;
  void say_when_ended(const char* words, std::size_t size) override {
    words_size = size;
    words_when_ended = words;
    handlers_as_needed();
  }
  Status sync_file(int fd, const std::string& new_entry) override;
  Status close_file(int fd) override {
    return Status::done_if(::close(fd) == 0, errno);
  }
  Status remove_file(const char* name) override;
  Status replace_file(const char* from, const char* to) override;
  Status copy_some(int from, int to, std::size_t size) override;
  Status set_permissions(int fd, unsigned permissions) override {
    return Status::done_if(::fchmod(fd, static_cast<mode_t>(permissions)) == 0,
                           errno);
  }
  Status terminal_modes(int fd, Terminal_modes& modes) override;
  Status set_terminal_modes(int fd, const Terminal_modes& modes) override;
  Status keep_terminal_modes(int fd) override;
  Status put_back_terminal_modes() override;
  Status read_within(int fd, char* buffer, std::size_t size,
                     int milliseconds) override;
  Status discard_typed_ahead(int fd) override {
    return Status::done_if(::tcflush(fd, TCIFLUSH) == 0, errno);
  }
  bool paused_own_way() override { return false; }
  // A terminal of POSIX stays open after the program.
  bool console_closes_at_the_end(int) override { return false; }
};

// Every call here gives errno; a quota used up is a disk full to the
// operator.
int Linux_system::runtime_error_of(const Status& failure) const {
  if (failure.origin != Status::Origin::runtime) return 0;
  return failure.error == EDQUOT ? ENOSPC : failure.error;
}

void Linux_system::prepare_process() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

Status Linux_system::open_file(const char* name, System::Access access, int& fd,
                               std::string& new_entry) {
  new_entry.clear();
  if (access == System::Access::write) {
    fd = above_standard_streams(open_for_writing(name, new_entry));
    return Status::done_if(fd >= 0, errno);
  }
  if (access == System::Access::create_new) {
    fd = above_standard_streams(::open(name, write_flags | O_CREAT | O_EXCL,
                                       everyone_may_read_and_write));
    if (fd >= 0) new_entry = name;
    return Status::done_if(fd >= 0, errno);
  }
  fd = above_standard_streams(::open(name, O_RDONLY | O_CLOEXEC));
  return Status::done_if(fd >= 0, errno);
}

int Linux_system::terminal_columns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool Linux_system::can_read(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

Status Linux_system::describe(int fd, File_info& info) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    info = File_info{};
    return Status::done_if(errno == EBADF,
                           errno);  // a closed descriptor is no file
  }
  info = info_of(status);
  return Status::done();
}

Status Linux_system::describe_named(const char* name, File_info& info) {
  struct stat status {};
  if (::stat(name, &status) != 0) {
    info = File_info{};
    return Status::done_if(errno == ENOENT,
                           errno);  // a name that leads to no file
  }
  info = info_of(status);
  return Status::done();
}

Status Linux_system::lock_file(int fd, System::Lock_mode mode) {
  const int how =
      (mode == System::Lock_mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(fd, how) != 0) {
    if (errno == EWOULDBLOCK) return Status::of(Status::Code::held);
    if (gives_no_locks(errno)) return Status::of(Status::Code::no_locks, errno);
    if (errno != EINTR) return Status::failed(errno);
  }
  return Status::done();
}

Status Linux_system::read_some(int fd, char* buffer, std::size_t size) {
  ssize_t got = ::read(fd, buffer, size);
  if (got == 0 && size > 0 && waits_for_a_key(fd)) {
    return Status::of(Status::Code::not_ready);
  }
  return transfer(got);
}

Status Linux_system::wait_until_ready(int fd, bool for_writing) {
  pollfd ready{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
  constexpr int no_time_limit = -1;
  while (::poll(&ready, 1, no_time_limit) < 0) {
    if (errno != EINTR) return Status::failed(errno);
  }
  // A descriptor that is not open is "ready" to poll, and to no one else.
  return Status::done_if((ready.revents & POLLNVAL) == 0, EBADF);
}

// Every signal that can be held is, the real-time ones too: any of them may
// end the program, and none may tear the line. A fault that the program
// itself raises (a bad address, say) is delivered all the same, for the
// system does not let it be held.
void Linux_system::hold_ending_signals() {
  static const sigset_t held = signals_that(&Signal_use::held);
  ::sigprocmask(SIG_BLOCK, &held, &mask_before_hold);
}

void Linux_system::release_ending_signals() {
  ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

Status Linux_system::sync_file(int fd, const std::string& new_entry) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return Status::failed(errno);
  }
  return Status::done_if(new_entry.empty() || sync_folder_of(fd, new_entry),
                         errno);
}

// A kernel without the call, and two files it cannot copy between (on two
// file systems before Linux 5.3, or one that gives it no support), answer
// so before a byte moved: the caller's buffer then serves.
Status Linux_system::copy_some(int from, int to, std::size_t size) {
  for (;;) {
    const ssize_t moved =
        ::copy_file_range(from, nullptr, to, nullptr, size, 0);
    if (moved >= 0) return Status::done(static_cast<std::size_t>(moved));
    if (errno == EINTR) continue;
    if (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
        errno == EOPNOTSUPP || errno == ENOTSUP) {
      return Status::failed(ENOSYS);
    }
    return Status::failed(errno);
  }
}

// The folder is synced where a name left it: where it cannot be opened
// (mode 0300), every file system is.
Status Linux_system::remove_file(const char* name) {
  if (::unlink(name) != 0) return Status::done_if(errno == ENOENT, errno);
  const int folder =
      ::open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    ::sync();
    return Status::done();
  }
  const bool synced = ::fsync(folder) == 0;
  const int error = errno;
  ::close(folder);
  return Status::done_if(synced, error);
}

// The folder is synced through the new name: where it cannot be opened
// (mode 0300), the file system that holds it is synced.
Status Linux_system::replace_file(const char* from, const char* to) {
  if (::rename(from, to) != 0) return Status::failed(errno);
  const int named = ::open(to, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (named < 0) {
    ::sync();
    return Status::done();
  }
  const bool synced = sync_folder_of(named, to);
  const int error = errno;
  ::close(named);
  return Status::done_if(synced, error);
}

Status Linux_system::terminal_modes(int fd, Terminal_modes& modes) {
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return Status::failed(errno);
  modes = modes_of(now);
  return Status::done();
}

Status Linux_system::set_terminal_modes(int fd, const Terminal_modes& modes) {
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return Status::failed(errno);
  apply(modes, now);
  while (::tcsetattr(fd, TCSANOW, &now) != 0) {
    if (errno != EINTR) return Status::failed(errno);
  }
  return Status::done();
}

Status Linux_system::keep_terminal_modes(int fd) {
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return Status::failed(errno);
  kept_terminal = fd;
  kept_modes = now;
  handlers_as_needed();
  return Status::done();
}

Status Linux_system::put_back_terminal_modes() {
  if (kept_terminal < 0) return Status::done();
  Status put = Status::done();
  while (::tcsetattr(kept_terminal, TCSANOW, &kept_modes) != 0) {
    if (errno != EINTR) {
      put = Status::failed(errno);
      break;
    }
  }
  kept_terminal = -1;
  handlers_as_needed();
  return put;
}

Status Linux_system::read_within(int fd, char* buffer, std::size_t size,
                                 int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  int got = ::poll(&ready, 1, milliseconds);
  if (got == 0) return Status::of(Status::Code::not_ready);
  if (got < 0) return transfer(-1);
  return transfer(::read(fd, buffer, size));
}

}  // namespace

System& this_system() {
  static Linux_system system;
  return system;
}
