#include "os_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fake_os_calls.h"
#include "text_output.h"

namespace {

class OsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake_system(); }
  Fake_system& system = fake_system();
};

// A system that takes one byte a write: each write goes on from where the
// one before stopped, loses nothing, and one byte is not a failure.
TEST_F(OsFileTest, ShortWritesGoOnFromWhereTheyStopped) {
  system.most_per_write = 1;
  Os_file file("out.dat", Os_file::Mode::write);
  ASSERT_TRUE(file.take_for_writing());
  const std::string first = "S042Ann Smith           F11B\r\n";
  const std::string second = "S043Bob";
  EXPECT_TRUE(file.write_all(first.data(), first.size()));
  file.mark_whole();
  EXPECT_TRUE(file.write_all(second.data(), second.size()));
  EXPECT_EQ(system.files["out.dat"], first + second);
}

TEST_F(OsFileTest, TextLinesThroughOneByteWritesArriveWhole) {
  system.most_per_write = 1;
  Os_file file("out.dat", Os_file::Mode::write);
  ASSERT_TRUE(file.take_for_writing());
  Text_output_buf buffer(file, 4);  // lines longer than the buffer, too
  std::ostream out(&buffer);
  out << "first line\nsecond\n" << std::flush;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(system.files["out.dat"], "first line\r\nsecond\r\n");
}

}  // namespace
