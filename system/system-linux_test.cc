// The Linux system in this process, on files of a scratch folder: what it
// tells of a file is what the file system keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "system.h"

namespace {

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
    ::unlink(name_.c_str());
    ::rmdir(folder_.c_str());
  }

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
    EXPECT_EQ(named.modified, expected) << seconds;
    EXPECT_EQ(named.changed,
              (System::File_time{kept.st_ctim.tv_sec, kept.st_ctim.tv_nsec}));

    int fd = ::open(name_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    System::File_info opened;
    EXPECT_TRUE(this_system().describe(fd, opened).ok());
    ::close(fd);
    EXPECT_EQ(opened.modified, expected) << seconds;
  }
}

}  // namespace
