#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_os_calls.h"
#include "version.h"

namespace {

constexpr Program_about about = {"placement", "What it does.\n",
                                 "  error in class.dat   a message\n"};

int answer(const char* argument) {
  const char* argv[] = {"placement", argument};
  return answer_arguments(2, argv, about);
}

// The answers go out through the system's own line ends, which the system
// in memory makes LF; they touch no file.
TEST(AnswerArguments, VersionHelpAndAWrongArgument) {
  reset_fake_system();
  Fake_system& system = fake_system();
  EXPECT_EQ(answer("--version"), 0);
  EXPECT_EQ(system.console_output,
            std::string("placement ") + school_records_version + "\n");

  reset_fake_system();
  EXPECT_EQ(answer("--help"), 0);
  const std::string help = fake_system().console_output;
  EXPECT_EQ(help.rfind("usage: placement [--help | --version]\n", 0), 0u);
  EXPECT_NE(help.find("What it does.\n"), std::string::npos);
  EXPECT_NE(help.find("  error in class.dat   a message\n"), std::string::npos);
  EXPECT_NE(help.find("  error in standard input"), std::string::npos);

  reset_fake_system();
  EXPECT_EQ(answer("--bogus"), 2);
  EXPECT_EQ(fake_system().console_output, "");
  EXPECT_EQ(fake_system().error_output,
            "usage: placement [--help | --version]\n");
  EXPECT_TRUE(fake_system().files.empty());
}

// A standard output that cannot be written gives status 1.
TEST(AnswerArguments, AnOutputThatCannotBeWrittenGivesStatus1) {
  reset_fake_system();
  fake_system().faults = {
      {Fake_call::write, fake_console, 1, Fake_fault::io_error}};
  EXPECT_EQ(answer("--version"), 1);
}

}  // namespace
