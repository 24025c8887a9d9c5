#include "clubroll_run.h"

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

const std::string ann = "S042Ann Smith           F11B";
const std::string bob = "S043Bob Jones           M11C";

TEST(ClubrollRun, ReadErrorEndsTheRunAndKeepsTheLinesWritten) {
  Fake_source source({ann + "\r\n"}, /*fail_at_end=*/true);
  Text_input_buf uclass_buffer(source);
  std::istream uclass_file(&uclass_buffer);
  Fake_sink sink;
  Text_output_buf library_buffer(sink);
  std::ostream library_file(&library_buffer);
  std::istringstream console_in("y\nmember\n01-01-01\n");
  std::ostringstream console_out;

  EXPECT_EQ(run_clubroll(uclass_file, library_file, console_in, console_out),
            1);
  EXPECT_EQ(sink.all(), ann + "MEMBER    01-01-01\r\n");
  const std::string shown = console_out.str();
  EXPECT_TRUE(ends_with(shown, "-------------\nerror in uclass.dat"));
}

TEST(ClubrollRun, WriteErrorEndsTheRunAtOnceAndKeepsTheLinesBefore) {
  std::istringstream uclass_file(ann + "\n" + bob + "\n" + ann + "\n");
  Fake_sink sink(/*failing_write=*/1);
  Text_output_buf library_buffer(sink);
  std::ostream library_file(&library_buffer);
  std::istringstream console_in("y\nmember\n01-01-01\ny\nchairman\n02\ny\n");
  std::ostringstream console_out;

  EXPECT_EQ(run_clubroll(uclass_file, library_file, console_in, console_out),
            1);
  EXPECT_EQ(sink.all(), ann + "MEMBER    01-01-01\r\n");
  const std::string shown = console_out.str();
  EXPECT_EQ(shown.find("S042", shown.find("S043")), std::string::npos);
  EXPECT_TRUE(ends_with(shown, "-------------\nerror in librarydat"));
}

}  // namespace
