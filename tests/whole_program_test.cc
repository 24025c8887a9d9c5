// Both programs whole, as their main runs them, over a system in memory:
// the real program frame and file layer, on a disk that fills up.
#include <gtest/gtest.h>

#include <string>

#include "clubroll_run.h"
#include "fake_os_calls.h"
#include "memory_run.h"
#include "placement_run.h"
#include "program.h"

namespace {

const std::string ann = "S042Ann Smith           F10A";
const std::string bob = "S043Bob Jones           M10B";
const std::string placed_ann = "S042Ann Smith           F11B";
const std::string placed_bob = "S043Bob Jones           M11C";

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
    system.files["uclass.dat"] =
        placed_ann + "\r\n" + placed_bob + "\r\n" + placed_ann + "\r\n";
    system.console_input =
        "y\nm\n1\ny\n" + c.second_position + "\n2\ny\nm\n3\n";
    const std::string first_line = placed_ann + "M         1       \r\n";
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

}  // namespace
