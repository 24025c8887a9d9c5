#include "clubroll_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os_calls.h"
#include "memory_run.h"
#include "program.h"

namespace {

const std::string ann = "S042Ann Smith           F11B";
const std::string bob = "S043Bob Jones           M11C";

TEST(ClubrollRun, ReadErrorEndsTheRunAndKeepsTheLinesWritten) {
  Memory_run run({ann + "\r\n"}, "y\nmember\n01-01-01\n",
                 /*input_fails=*/true);
  EXPECT_EQ(run(run_clubroll), 1);
  EXPECT_EQ(run.output(), ann + "MEMBER    01-01-01\r\n");
  EXPECT_TRUE(ends_with(run.console(), "-------------\r\nerror in uclass.dat"));
}

TEST(ClubrollRun, WriteErrorEndsTheRunAtOnceAndKeepsTheLinesBefore) {
  Memory_run run({ann + "\n" + bob + "\n" + ann + "\n"},
                 "y\nmember\n01-01-01\ny\nchairman\n02\ny\n",
                 /*input_fails=*/false, /*failing_write=*/1);
  EXPECT_EQ(run(run_clubroll), 1);
  EXPECT_EQ(run.output(), ann + "MEMBER    01-01-01\r\n");
  const std::string shown = run.console();
  EXPECT_EQ(shown.find("S042", shown.find("S043")), std::string::npos);
  EXPECT_TRUE(ends_with(shown, "-------------\r\nerror in librarydat"));
}

}  // namespace

// The whole program over a disk that fills up while the second member line
// is written: the file keeps the first line whole, and nothing of the
// second, however many writes that line took.
TEST(ClubrollOnAFullDisk, KeepsWholeLinesOnlyThroughTheFileLayer) {
  struct Case {
    const char* what;
    std::string second_position;
    std::size_t room;  // beyond the class list and the first line
  };
  const Case cases[] = {
      {"short line", "m", 20},
      {"long line", std::string(200000, 'x'), 100000},
  };
  for (const Case& c : cases) {
    reset_fake_system();
    Fake_system& system = fake_system();
    system.files["uclass.dat"] = ann + "\r\n" + bob + "\r\n" + ann + "\r\n";
    system.console_input =
        "y\nm\n1\ny\n" + c.second_position + "\n2\ny\nm\n3\n";
    const std::string first_line = ann + "M         1       \r\n";
    system.capacity =
        system.files["uclass.dat"].size() + first_line.size() + c.room;
    EXPECT_EQ(
        run_console_program({"uclass.dat", uclass_read_error},
                            {"library.dat", library_file_error}, run_clubroll),
        1)
        << c.what;
    EXPECT_EQ(system.files["library.dat"], first_line) << c.what;
    EXPECT_TRUE(ends_with(system.console_output,
                          "-------------\r\nerror in librarydat"))
        << c.what;
    EXPECT_FALSE(system.paused) << c.what;
  }
}

// A console that fails at any of a member's three answers stops the run
// there, with no line for that member.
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
    Memory_run run({ann + "\r\n" + bob + "\r\n"}, "");
    std::vector<std::string> pieces;
    if (*c.answered) pieces.push_back(c.answered);
    run.console_source = Fake_source(pieces, /*fail_at_end=*/true);
    EXPECT_EQ(run(run_clubroll), 1) << c.answered;
    EXPECT_EQ(run.output(), "") << c.answered;
    EXPECT_TRUE(ends_with(
        run.console(), std::string(c.last_prompt) + "error in standard input"))
        << c.answered;
  }
}
