#include "placement_run.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_os_calls.h"
#include "memory_run.h"
#include "program.h"

namespace {

const std::string ann = "S042Ann Smith           F10A";
const std::string bob = "S043Bob Jones           M10B";

TEST(PlacementRun, ReadErrorEndsTheRunAndKeepsTheLinesWritten) {
  Memory_run run({ann + "\r\n", bob.substr(0, 10)}, "11B\n12C\n",
                 /*input_fails=*/true);
  EXPECT_EQ(run(run_placement), 1);
  EXPECT_EQ(run.output(), ann.substr(0, 25) + "11B\r\n");
  EXPECT_TRUE(ends_with(run.console(), "(3char) error in class.dat"));
  EXPECT_EQ(run.console().find("student 2"), std::string::npos);
}

TEST(PlacementRun, WriteErrorEndsTheRunAtOnceAndKeepsTheLinesBefore) {
  Memory_run run({ann + "\n" + bob + "\n" + ann + "\n"}, "11B\n12C\n13D\n",
                 /*input_fails=*/false, /*failing_write=*/1);
  EXPECT_EQ(run(run_placement), 1);
  EXPECT_EQ(run.output(), ann.substr(0, 25) + "11B\r\n");
  EXPECT_NE(run.console().find("student 2"), std::string::npos);
  EXPECT_EQ(run.console().find("student 3"), std::string::npos);
  EXPECT_TRUE(ends_with(run.console(), "(3char) error in uclass.dat"));
}

}  // namespace

// The whole program over a disk that fills up while the second line is
// written: the file keeps the first line whole, and nothing of the second,
// however many writes that line took.
TEST(PlacementOnAFullDisk, KeepsWholeLinesOnlyThroughTheFileLayer) {
  struct Case {
    const char* what;
    std::string second_answer;
    std::size_t room;  // beyond the class list and the first line
  };
  const Case cases[] = {
      {"short line", "12C", 10},
      {"long line", std::string(200000, 'x'), 100000},
  };
  for (const Case& c : cases) {
    reset_fake_system();
    Fake_system& system = fake_system();
    system.files["class.dat"] = ann + "\r\n" + bob + "\r\n" + ann + "\r\n";
    system.console_input = "11B\n" + c.second_answer + "\n13D\n";
    const std::string first_line = ann.substr(0, 25) + "11B\r\n";
    system.capacity =
        system.files["class.dat"].size() + first_line.size() + c.room;
    EXPECT_EQ(
        run_console_program({"class.dat", class_file_error},
                            {"uclass.dat", uclass_write_error}, run_placement),
        1)
        << c.what;
    EXPECT_EQ(system.files["uclass.dat"], first_line) << c.what;
    EXPECT_TRUE(ends_with(system.console_output, "(3char) error in uclass.dat"))
        << c.what;
    EXPECT_EQ(system.console_output.find("student 3"), std::string::npos)
        << c.what;
    EXPECT_FALSE(system.paused) << c.what;
  }
}

// A disk with room for one byte of the first line: the file is left empty,
// not one byte long.
TEST(PlacementOnAFullDisk, AFirstLineThatFailsLeavesTheFileEmpty) {
  reset_fake_system();
  Fake_system& system = fake_system();
  system.files["class.dat"] = ann + "\r\n";
  system.files["uclass.dat"] = "an earlier list\r\n";
  system.console_input = "11B\n";
  system.capacity = system.files["class.dat"].size() + 1;
  EXPECT_EQ(
      run_console_program({"class.dat", class_file_error},
                          {"uclass.dat", uclass_write_error}, run_placement),
      1);
  EXPECT_EQ(system.files["uclass.dat"], "");
  EXPECT_TRUE(ends_with(system.console_output, "(3char) error in uclass.dat"));
}
