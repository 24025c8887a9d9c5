#include "clubroll_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clubroll_program.h"
#include "memory_run.h"
#include "sample_students.h"

namespace {

using sample_students::placed_ann;
using sample_students::placed_bob;

TEST(ClubrollRun, ReadErrorEndsTheRunAndKeepsTheLinesWritten) {
  Memory_run run({placed_ann + "\r\n"}, "y\nmember\n01-01-01\n",
                 /*input_fails=*/true);
  EXPECT_EQ(run(clubroll_program), Run_end::input_failed);
  EXPECT_EQ(run.output(), placed_ann + "MEMBER    01-01-01\r\n");
  EXPECT_TRUE(ends_with(run.console(), "-------------\r\nerror in uclass.dat"));
}

TEST(ClubrollRun, WriteErrorEndsTheRunAtOnceAndKeepsTheLinesBefore) {
  Memory_run run({placed_ann + "\n" + placed_bob + "\n" + placed_ann + "\n"},
                 "y\nmember\n01-01-01\ny\nchairman\n02\ny\n",
                 /*input_fails=*/false, /*failing_write=*/1);
  EXPECT_EQ(run(clubroll_program), Run_end::output_failed);
  EXPECT_EQ(run.output(), placed_ann + "MEMBER    01-01-01\r\n");
  const std::string shown = run.console();
  EXPECT_EQ(shown.find("S042", shown.find("S043")), std::string::npos);
  EXPECT_TRUE(ends_with(shown, "-------------\r\nerror in librarydat"));
}

// A console that fails at any of a member's three answers stops the run
// there, with no line for that member and no later student shown.
TEST(ClubrollRun, ReadErrorAtAnyAnswerWritesNoLine) {
  struct Case {
    const char* answered;  // before the console fails
    const char* last_prompt;
  };
  const Case cases[] = {
      {"", "Is this member(Y/N)  "},
      {"y\n", "enter position (member,chairman,secretary "},
      {"y\nm\n", "enter date join dd-mm-yy "},
  };
  for (const Case& c : cases) {
    Memory_run run({placed_ann + "\r\n" + placed_bob + "\r\n"}, "");
    std::vector<std::string> pieces;
    if (*c.answered) pieces.push_back(c.answered);
    run.console_source = Fake_source(pieces, /*fail_at_end=*/true);
    EXPECT_EQ(run(clubroll_program), Run_end::answers_failed) << c.answered;
    EXPECT_EQ(run.output(), "") << c.answered;
    EXPECT_TRUE(ends_with(
        run.console(), std::string(c.last_prompt) + "error in standard input"))
        << c.answered;
    // No later student is shown or asked.
    EXPECT_EQ(run.console().find(placed_bob.substr(0, 4)), std::string::npos)
        << c.answered;
  }
}

}  // namespace
