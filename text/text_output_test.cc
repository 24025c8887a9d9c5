/*
 * Checks how a Text_output_buf behind a std::ostream turns characters into writes on a Fake_sink,
 * which records them for comparison. The sink is declared first in each test, so it outlives the
 * buffer that refers to it.
 */
#include "text_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fake_channel.h"

namespace {

TEST(TextOutput, EachLineFeedIsWrittenAsCrLf) {
  Fake_sink sink;
  Text_output_buf buffer(sink);
  std::ostream out(&buffer);
  // A CR already present gets no special treatment, so "\r\n" leaves as "\r\r\n". The explicit
  // length 2 keeps the NUL, which would otherwise end the string.
  out << "a\nb\r\n\n" << std::string("\0\xff", 2) << std::flush;
  EXPECT_EQ(sink.all(), std::string("a\r\nb\r\r\n\r\n\0\xff", 11));
}

TEST(TextOutput, EachFlushIsOneWriteAndNothingIsHeldPastIt) {
  Fake_sink sink;
  Text_output_buf buffer(sink);
  std::ostream out(&buffer);
  out << "Update class for student " << 1 << std::endl;
  out << "Enter class given to student (3char) " << std::flush;
  out << std::flush;  // nothing new: no empty write
  ASSERT_EQ(sink.writes.size(), 2u);
  EXPECT_EQ(sink.writes[0], "Update class for student 1\r\n");
  EXPECT_EQ(sink.writes[1], "Enter class given to student (3char) ");
}

std::string line_ends(std::size_t count) {
  std::string ends;
  for (std::size_t i = 0; i < count; ++i) ends += "\r\n";
  return ends;
}

// Each time the buffer fills, what it holds goes out translated, in one
// write; the rest goes at the flush.
TEST(TextOutput, AFullBufferGoesOutWithoutAFlush) {
  // Capacity counts characters before translation: 20 line feeds leave as writes of 16, 16 and 8
  // bytes.
  constexpr std::size_t capacity = 8;
  constexpr std::size_t rest = capacity / 2;
  Fake_sink sink;
  Text_output_buf buffer(sink, capacity);
  std::ostream out(&buffer);
  out << std::string(2 * capacity + rest, '\n') << std::flush;
  EXPECT_EQ(sink.writes,
            (std::vector<std::string>{line_ends(capacity), line_ends(capacity),
                                      line_ends(rest)}));
}

TEST(TextOutput, AFailedWriteFailsThisAndEveryLaterFlush) {
  // Writes count from zero, so "first" succeeds and "second" fails.
  Fake_sink sink(/*failing_write=*/1);
  Text_output_buf buffer(sink);
  std::ostream out(&buffer);
  EXPECT_TRUE(out << "first" << std::endl);
  EXPECT_FALSE(out << "second" << std::endl);
  // Resets the stream's own error state; otherwise "third" would fail without reaching the buffer.
  out.clear();
  EXPECT_FALSE(out << "third" << std::endl);
  EXPECT_EQ(sink.all(), "first\r\n");
}

TEST(TextOutput, WhatIsLeftGoesOutAtTheEnd) {
  Fake_sink sink;
  {
    // The inner scope destroys the buffer, forcing out its remainder before the sink is read.
    Text_output_buf buffer(sink);
    std::ostream out(&buffer);
    out << "no line end";
  }
  EXPECT_EQ(sink.all(), "no line end");
}

}  // namespace
