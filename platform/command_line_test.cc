#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_os_calls.h"
#include "version.h"

namespace {

constexpr Program about = {
    "placement",
    "What it does.\n",
    {"class.dat", "error in class.dat", "one cause,\nand another\n"},
    {"uclass.dat", "error in uclass.dat", "a third\n"},
    nullptr};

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
  // Each message of the description, its causes in a column of their own.
  EXPECT_NE(help.find("\n  error in class.dat        one cause,\n"
                      "                            and another\n"
                      "  error in uclass.dat       a third\n"
                      "  error in standard input   the answers cannot be "
                      "read\n\n"),
            std::string::npos);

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
