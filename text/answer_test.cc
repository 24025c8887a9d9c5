#include "answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Each question goes out in a write of its own before its answer is read,
// after the input has ended too: the stream's own flush of a tied output
// stops there, so the reader flushes it itself.
TEST(ReadAnswer, ShowsEachQuestionFirstAfterTheInputEndedToo) {
  using Reader = std::string (*)(std::istream&);
  const Reader readers[] = {
      read_answer, [](std::istream& in) { return read_answer_start(in, 1); }};
  for (Reader read : readers) {
    Fake_source source({"y\n"});
    Text_input_buf buffer(source);
    std::istream in(&buffer);
    Fake_sink sink;
    Text_output_buf screen(sink);
    std::ostream shown(&screen);
    in.tie(&shown);
    const std::vector<std::string> questions = {"Is this member(Y/N)  ",
                                                "second ", "third "};
    for (const std::string& question : questions) {
      shown << question;
      read(in);
      ASSERT_FALSE(sink.writes.empty()) << question;
      EXPECT_EQ(sink.writes.back(), question);
      EXPECT_EQ(in.tie(), &shown) << "the read keeps its question's output";
    }
    EXPECT_EQ(sink.writes, questions);
    EXPECT_TRUE(in.eof());
  }
}

}  // namespace
