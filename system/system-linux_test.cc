// The Linux system in this process, on files of a scratch folder: what it
// tells of a file is what the file system keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system.h"
#include "system_contract_test.h"

namespace {

// A scratch folder of the test's own, under TMPDIR, made the current one
// for as long as the fixture lasts; all it holds goes with it.
class Linux_fixture final : public Contract_fixture {
 public:
  Linux_fixture() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/system-contract-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    was_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~Linux_fixture() override {
    if (alarm_set_) ::sigaction(SIGALRM, &was_alarm_, nullptr);
    for (int fd : descriptors_) ::close(fd);
    std::filesystem::current_path(was_);
    std::filesystem::remove_all(folder_);
  }

  System& system() override { return this_system(); }

  const char* cannot_give(Contract_need) override { return nullptr; }

  void write_file(const std::string& name, const std::string& bytes) override {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  bool has_file(const std::string& name) override {
    return ::access(name.c_str(), F_OK) == 0;
  }
  std::string contents_of(const std::string& name) override {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void make_folder(const std::string& name) override {
    EXPECT_EQ(::mkdir(name.c_str(), 0755), 0);
  }

  // A pseudo-terminal of the test's own, in its first modes: line mode,
  // echo, Enter read as a line end.
  int terminal() override {
    master_ = keep(::posix_openpt(O_RDWR | O_NOCTTY));
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    struct winsize size {};
    size.ws_col = terminal_width;
    size.ws_row = 30;
    EXPECT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    return keep(::open(::ptsname(master_), O_RDWR | O_NOCTTY));
  }
  void type(const std::string& keys) override {
    EXPECT_EQ(::write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  int input_not_ready() override {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    writer_ = keep(ends[1]);
    return keep(ends[0]);
  }
  void make_ready(const std::string& bytes) override {
    EXPECT_EQ(::write(writer_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  // An empty pipe, which waits for bytes that never come.
  int input_interrupted() override {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    keep(ends[1]);
    interrupt_soon();
    return keep(ends[0]);
  }

  // A pipe filled up, which waits for room that never comes.
  int output_interrupted() override {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    keep(ends[0]);
    const std::string block(4096, 'x');
    while (::write(ends[1], block.data(), block.size()) > 0) {
    }
    while (::write(ends[1], "x", 1) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    interrupt_soon();
    return keep(ends[1]);
  }

  // A timer whose signal's handler does not make the call again.
  void interrupt_soon() {
    struct sigaction noted {};
    noted.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &noted, &was_alarm_);
    itimerval soon{};
    soon.it_value.tv_usec = 50000;
    ::setitimer(ITIMER_REAL, &soon, nullptr);
    alarm_set_ = true;
  }

  // A pipe that does not wait, whose reader reads nothing until
  // make_room() drains it.
  int output_soon_full() override {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    reader_ = keep(ends[0]);
    return keep(ends[1]);
  }
  void make_room() override {
    char drained[4096];
    while (::read(reader_, drained, sizeof drained) > 0) {
    }
  }

  // An interrupt stands for them all.
  bool ending_signals_held() override {
    sigset_t held;
    ::sigprocmask(SIG_BLOCK, nullptr, &held);
    return ::sigismember(&held, SIGINT) == 1;
  }

  int pipe_without_reader() override {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    return keep(ends[1]);
  }

 private:
  int keep(int fd) {
    EXPECT_GE(fd, 0);
    descriptors_.push_back(fd);
    return fd;
  }

  std::string folder_;
  std::filesystem::path was_;
  std::vector<int> descriptors_;
  int master_ = -1;
  int writer_ = -1;
  int reader_ = -1;
  bool alarm_set_ = false;
  struct sigaction was_alarm_ {};
};

std::unique_ptr<Contract_fixture> linux_fixture() {
  return std::make_unique<Linux_fixture>();
}

INSTANTIATE_TEST_SUITE_P(Linux, SystemContract,
                         testing::Values(Contract_system{
                             "linux", &linux_fixture, "\n"}));

class LinuxSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/system-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    name_ = folder_ + "/class.dat";
    int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  void TearDown() override {
    for (const std::string& made : made_) ::unlink(made.c_str());
    ::unlink(name_.c_str());
    ::rmdir(folder_.c_str());
  }

  // A chain of `links` links in the folder, the last leading to a name that
  // is not there yet; returns the chain's first name and its end.
  std::pair<std::string, std::string> chain_of(int links) {
    const std::string end = folder_ + "/made-" + std::to_string(links);
    std::string next = end;
    for (int link = links; link > 0; --link) {
      const std::string name = folder_ + "/link-" + std::to_string(links) +
                               "-" + std::to_string(link);
      EXPECT_EQ(::symlink(next.c_str(), name.c_str()), 0) << name;
      made_.push_back(name);
      next = name;
    }
    made_.push_back(end);
    return {next, end};
  }

  std::vector<std::string> made_;

  std::string folder_;
  std::string name_;
};

// Years whose nanoseconds since the epoch no 64-bit integer holds (2300,
// and 1600 where the file system keeps it; ext4 keeps 1901 instead) come
// back as the file system keeps them, by descriptor and by name.
TEST_F(LinuxSystemTest, AWriteTimeOfAnyYearIsToldAsTheFileSystemKeepsIt) {
  const long long year_2300 = 10413792000;
  const long long year_1600 = -11676096000;
  // A system whose time has 32 bits keeps no such year: there, its own
  // first and last second stand for them.
  using Limits = std::numeric_limits<time_t>;
  const bool wide = Limits::max() >= year_2300;
  const long long latest = wide ? year_2300 : Limits::max();
  const long long earliest = wide ? year_1600 : Limits::min();
  for (long long seconds : {latest, earliest}) {
    const auto at = static_cast<time_t>(seconds);
    const timespec times[2] = {{at, 123456789}, {at, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name_.c_str(), times, 0), 0);
    struct stat kept {};
    ASSERT_EQ(::stat(name_.c_str(), &kept), 0);
    const System::File_time expected{kept.st_mtim.tv_sec, kept.st_mtim.tv_nsec};
    if (seconds == latest) {
      EXPECT_EQ(expected.seconds, latest);
      EXPECT_EQ(expected.fraction, 987654321);
    }

    System::File_info named;
    ASSERT_TRUE(this_system().describe_named(name_.c_str(), named).ok());
    EXPECT_TRUE(System::same_time(named.modified, expected)) << seconds;
    EXPECT_TRUE(System::same_time(
        named.changed,
        System::File_time{kept.st_ctim.tv_sec, kept.st_ctim.tv_nsec}));

    int fd = ::open(name_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    System::File_info opened;
    EXPECT_TRUE(this_system().describe(fd, opened).ok());
    ::close(fd);
    EXPECT_TRUE(System::same_time(opened.modified, expected)) << seconds;
  }
}

// A lock that another open holds is held; a free lock is taken whatever
// errno said before; and a lock is let go at the close.
TEST_F(LinuxSystemTest, ALockIsHeldTakenAndLetGoAtTheClose) {
  System& system = this_system();
  const int first = ::open(name_.c_str(), O_RDWR);
  const int second = ::open(name_.c_str(), O_RDWR);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  for (int stale : {EWOULDBLOCK, ENOLCK}) {
    errno = stale;
    EXPECT_TRUE(system.lock_file(first, System::Lock_mode::shared).ok())
        << "errno " << stale << " before a free lock";
  }
  ASSERT_TRUE(system.lock_file(first, System::Lock_mode::exclusive).ok());
  EXPECT_EQ(system.lock_file(second, System::Lock_mode::shared).code,
            Status::Code::held);
  EXPECT_TRUE(system.close_file(first).ok());
  EXPECT_TRUE(system.lock_file(second, System::Lock_mode::exclusive).ok());
  ::close(second);
}

// A terminal out of line mode with no minimum gives nothing to a read of
// any size, one byte included: "not ready", never the end.
TEST_F(LinuxSystemTest, AReadOfNothingFromATerminalOutOfLineModeIsNotReady) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios modes{};
  ASSERT_EQ(::tcgetattr(terminal, &modes), 0);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &modes), 0);
  for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
    char buffer[64];
    EXPECT_EQ(this_system().read_some(terminal, buffer, size).code,
              Status::Code::not_ready)
        << size;
  }
  ::close(terminal);
  ::close(master);
}

// An output behind links to a file not there yet is made where they lead,
// behind as many links as the system itself follows (40), and refused
// behind one more, as the system refuses it.
TEST_F(LinuxSystemTest, AnOutputIsMadeBehindAsManyLinksAsTheSystemFollows) {
  for (int links : {1, 39, 40}) {
    const auto [first, end] = chain_of(links);
    int fd = -1;
    std::string new_entry;
    ASSERT_TRUE(
        this_system()
            .open_file(first.c_str(), System::Access::write, fd, new_entry)
            .ok())
        << links;
    EXPECT_EQ(new_entry, end) << links;
    ::close(fd);
    EXPECT_EQ(::access(end.c_str(), F_OK), 0) << links;
  }
  const auto [first, end] = chain_of(41);
  int fd = -1;
  std::string new_entry;
  EXPECT_FALSE(
      this_system()
          .open_file(first.c_str(), System::Access::write, fd, new_entry)
          .ok());
  EXPECT_NE(::access(end.c_str(), F_OK), 0);
}

// The handlers that the words at a signal take go back as they were, and
// only those: a signal that the process ignores stays ignored (a reader
// that has gone fails a write, and never ends the program), and one that
// it left to its default goes back to it. Taken again, they are taken
// again.
TEST(LinuxSignals, TheHandlersGoBackAsTheyWereAndAreTakenAgain) {
  System& system = this_system();
  struct sigaction pipe_before {};
  struct sigaction interrupt_before {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &pipe_before), 0);
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &interrupt_before), 0);
  ::signal(SIGPIPE, SIG_IGN);
  for (int round = 1; round <= 2; ++round) {
    system.say_when_ended("words\n", 6);
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, interrupt_before.sa_handler) << round;
    system.say_when_ended(nullptr, 0);
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, interrupt_before.sa_handler) << round;
    ::sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << round;
  }
  ::sigaction(SIGPIPE, &pipe_before, nullptr);
}

}  // namespace
