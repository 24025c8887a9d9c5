#include "answer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fake_channel.h"
#include "text_input.h"
#include "text_output.h"

namespace {

TEST(ReadAnswer, TakesEachLineAsTypedAndEmptyAfterTheEnd) {
  Fake_source source({"11b\n", "  x \n\nlast"});
  Text_input_buf buffer(source);
  std::istream in(&buffer);
  EXPECT_EQ(read_answer(in), "11b");
  EXPECT_EQ(read_answer(in), "  x ");
  EXPECT_EQ(read_answer(in), "");
  EXPECT_EQ(read_answer(in), "last");
  EXPECT_EQ(read_answer(in), "");
  EXPECT_EQ(read_answer(in), "");
}

TEST(ReadAnswer, ShowsTheQuestionFirst) {
  std::istringstream in("y\n");
  Fake_sink sink;
  Text_output_buf screen(sink);
  std::ostream shown(&screen);
  in.tie(&shown);
  shown << "Is this member(Y/N)  ";
  EXPECT_EQ(read_answer(in), "y");
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], "Is this member(Y/N)  ");
}

}  // namespace
