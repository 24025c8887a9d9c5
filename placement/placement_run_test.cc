#include "placement_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fake_channel.h"
#include "text_input.h"
#include "text_output.h"

namespace {

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const std::string ann = "S042Ann Smith           F10A";
const std::string bob = "S043Bob Jones           M10B";

TEST(PlacementRun, ReadErrorEndsTheRunAndKeepsTheLinesWritten) {
  Fake_source source({ann + "\r\n", bob.substr(0, 10)}, /*fail_at_end=*/true);
  Text_input_buf class_buffer(source);
  std::istream class_file(&class_buffer);
  Fake_sink sink;
  Text_output_buf uclass_buffer(sink);
  std::ostream uclass_file(&uclass_buffer);
  std::istringstream console_in("11B\n12C\n");
  std::ostringstream console_out;

  EXPECT_EQ(run_placement(class_file, uclass_file, console_in, console_out), 1);
  EXPECT_EQ(sink.all(), ann.substr(0, 25) + "11B\r\n");
  const std::string shown = console_out.str();
  EXPECT_TRUE(ends_with(shown, "(3char) error in class.dat"));
  EXPECT_EQ(shown.find("student 2"), std::string::npos);
}

TEST(PlacementRun, WriteErrorEndsTheRunAtOnceAndKeepsTheLinesBefore) {
  std::istringstream class_file(ann + "\n" + bob + "\n" + ann + "\n");
  Fake_sink sink(/*failing_write=*/1);
  Text_output_buf uclass_buffer(sink);
  std::ostream uclass_file(&uclass_buffer);
  std::istringstream console_in("11B\n12C\n13D\n");
  std::ostringstream console_out;

  EXPECT_EQ(run_placement(class_file, uclass_file, console_in, console_out), 1);
  EXPECT_EQ(sink.all(), ann.substr(0, 25) + "11B\r\n");
  const std::string shown = console_out.str();
  EXPECT_NE(shown.find("student 2"), std::string::npos);
  EXPECT_EQ(shown.find("student 3"), std::string::npos);
  EXPECT_TRUE(ends_with(shown, "error in uclass.dat"));
}

}  // namespace
