#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "failing_system.h"
#include "fake_system.h"
#include "version.h"

namespace {

constexpr Program about = {
    "placement",
    "What it does.\n",
    {{"class.dat", "error in class.dat", "one cause,\nand another\n"}},
    {{"uclass.dat", "error in uclass.dat", "a third\n"}},
    nullptr,
    nullptr};

int answer(System& system, const char* argument) {
  const char* argv[] = {"placement", argument};
  return answer_arguments(system, 2, argv, about);
}

// The answers go out through the system's own line ends, which the system
// in memory makes LF; they touch no file.
TEST(AnswerArguments, VersionHelpAndAWrongArgument) {
  Fake_system versioned;
  EXPECT_EQ(answer(versioned, "--version"), 0);
  EXPECT_EQ(versioned.console_output,
            std::string("placement ") + school_records_version + "\n");

  Fake_system helped;
  EXPECT_EQ(answer(helped, "--help"), 0);
  const std::string help = helped.console_output;
  EXPECT_EQ(help.rfind("usage: placement [--help | --version]\n", 0), 0u);
  EXPECT_NE(help.find("What it does.\n"), std::string::npos);
  // Each message of the description, its causes in a column of their own.
  EXPECT_NE(help.find("\n  error in class.dat        one cause,\n"
                      "                            and another\n"
                      "  error in uclass.dat       a third\n"
                      "  error in standard input   the answers cannot be "
                      "read\n\n"),
            std::string::npos);

  Fake_system refused;
  EXPECT_EQ(answer(refused, "--bogus"), 2);
  EXPECT_EQ(refused.console_output, "");
  EXPECT_EQ(refused.error_output,
            "usage: placement [--help | --version]\n"
            "Try 'placement --help' for more information.\n");
  EXPECT_TRUE(refused.files.empty());
}

// A standard output that cannot be written gives status 1.
TEST(AnswerArguments, AnOutputThatCannotBeWrittenGivesStatus1) {
  Fake_system system;
  Failing_system failing(system, {{System_call::write_some, fake_console, 1,
                                   Call_fault::io_error}});
  EXPECT_EQ(answer(failing, "--version"), 1);
}

}  // namespace
