#include "text_input.h"

#include <gtest/gtest.h>

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "failing_allocator.h"
#include "fake_channel.h"

namespace {

using Lines = std::vector<std::string>;

struct Input_case {
  const char* what;
  std::vector<std::string> pieces;  // as the system hands them out
  Lines lines;                      // as the program reads them
};

// Literals are split after \x1a because a hex escape takes in every hex digit that follows:
// "\x1ad" would be one escape. The case with a NUL gives its length, or the string would end at
// that NUL. In "only CRs" translate() keeps nothing, so underflow() has to read on instead of
// handing out an empty block.
const Input_case input_cases[] = {
    {"CR LF ends a line", {"S042\r\nS043\r\n"}, {"S042", "S043"}},
    {"LF alone ends a line", {"S042\nS043\n"}, {"S042", "S043"}},
    {"CR inside a line is dropped", {"ab\rcd\r\r\n"}, {"abcd"}},
    {"CR LF split between reads", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
    {"lone CR at the end", {"a\r"}, {"a"}},
    {"last line without line end", {"a\nb"}, {"a", "b"}},
    {"no extra line after the last line end", {"a\n"}, {"a"}},
    {"empty lines are lines", {"\n\na\n"}, {"", "", "a"}},
    {"empty input", {}, {}},
    {"only CRs", {"\r\r"}, {}},
    {"byte 26 ends the data",
     {"a\nbc\x1a"
      "d\ne\n"},
     {"a", "bc"}},
    {"byte 26 first",
     {"\x1a"
      "a\n"},
     {}},
    {"byte 26 in a later read", {"a\n", "b\x1a\n", "c\n"}, {"a", "b"}},
    {"NUL and bytes 128 to 255 pass",
     {std::string("\0\x80\xfe\xff\n", 5)},
     {std::string("\0\x80\xfe\xff", 4)}},
};

// The lines that `in` gives, up to its end or a failure.
Lines read_lines(std::istream& in) {
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Reads the case's pieces through a buffer of `block_size` bytes: its lines
// come out, and the input ends without a failure.
void expect_lines(const Input_case& c, std::size_t block_size) {
  // The order of these three matters: the buffer refers to the source and the istream to the
  // buffer, so each has to outlive the one after it.
  Fake_source source(c.pieces);
  Text_input_buf buffer(source, block_size);
  std::istream in(&buffer);
  EXPECT_EQ(read_lines(in), c.lines) << c.what;
  // Only a clean end passes both checks: a failed read also stops the loop in read_lines(), but it
  // sets badbit.
  EXPECT_TRUE(in.eof()) << c.what;
  EXPECT_FALSE(in.bad()) << c.what;
}

// The parameter is the block size asked for.
class TextInputCases : public testing::TestWithParam<std::size_t> {};

TEST_P(TextInputCases, ReadsTheLinesWhateverTheBlockSize) {
  for (const Input_case& c : input_cases) expect_lines(c, GetParam());
}

// What an editor puts at the start: a byte order mark, whole or in pieces,
// at the start only.
const Input_case utf8_mark_cases[] = {
    {"a UTF-8 mark is dropped", {"\xef\xbb\xbfS042\n"}, {"S042"}},
    {"in pieces", {"\xef", "\xbb", "\xbf", "S042\n"}, {"S042"}},
    {"a mark alone", {"\xef\xbb\xbf"}, {}},
    {"only at the very start", {"a\n\xef\xbb\xbf\n"}, {"a", "\xef\xbb\xbf"}},
    {"not at the start of a later read (a block, or a line typed later)",
     {"a\n", "\xef\xbb\xbf\n"},
     {"a", "\xef\xbb\xbf"}},
    {"part of a mark is data", {"\xef\xbb", "x\n"}, {"\xef\xbbx"}},
    {"part of a mark at the end is data", {"\xef\xbb"}, {"\xef\xbb"}},
    {"a UTF-16 mark in the answers is data", {"\xff\xfe\n"}, {"\xff\xfe"}},
};

// With a block of 3 a whole mark fills the first read: read_start() drops it, 0 bytes are left,
// and underflow() must go on to the next read rather than take that for the end.
TEST_P(TextInputCases, DropsAUtf8MarkAtTheStartOnly) {
  for (const Input_case& c : utf8_mark_cases) expect_lines(c, GetParam());
}

// The buffer raises a block of 1 to 3, the size of a UTF-8 mark; the default block takes each
// case's pieces without splitting them.
INSTANTIATE_TEST_SUITE_P(BlockSizes, TextInputCases,
                         testing::Values(1, 3,
                                         Text_input_buf::default_block_size));

TEST(TextInput, FixedWidthLinesRefuseAUtf16MarkBeforeAnyLine) {
  // With a mark, or with none: a NUL at every other byte of the start, in
  // either order, the line end's too.
  const std::vector<std::vector<std::string>> wide = {
      {std::string("\xff\xfeS\0", 4)},
      {"\xfe", std::string("\xff\0S", 3)},
      {std::string("S\0000\0004\0\r\0\n\0", 10)},
      {std::string("\0S\0000\0004\0\r\0\n", 10)},
      {std::string("S\0", 2)},
  };
  for (const auto& pieces : wide) {
    Fake_source source(pieces);
    Text_input_buf buffer(source, 64,
                          Text_input_buf::Content::fixed_width_lines);
    std::istream in(&buffer);
    std::string line;
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_TRUE(in.bad());
  }
  // A NUL that is not at every other byte is data, as in the console's
  // answers; and so is text of two bytes a letter in the answers.
  for (const auto& [content, data] :
       {std::pair{Text_input_buf::Content::fixed_width_lines,
                  std::string("S0\0\0", 4)},
        std::pair{Text_input_buf::Content::fixed_width_lines,
                  std::string("S\0\0"
                              "0",
                              4)},
        std::pair{Text_input_buf::Content::any_text, std::string("S\0"
                                                                 "0\0",
                                                                 4)}}) {
    Fake_source source({data});
    Text_input_buf buffer(source, 64, content);
    std::istream in(&buffer);
    EXPECT_EQ(read_lines(in), (Lines{data})) << data.size();
  }
  // A UTF-8 mark is dropped there too, and a UTF-16 one later on is data,
  // even at the start of a later read.
  Fake_source source(
      {"\xef\xbb\xbf"
       "a\n",
       "\xff\xfe\n"});
  Text_input_buf buffer(source, 64, Text_input_buf::Content::fixed_width_lines);
  std::istream in(&buffer);
  EXPECT_EQ(read_lines(in), (Lines{"a", "\xff\xfe"}));
}

// A source that can tell, at its end, that it changed while it was read.
class Changing_source : public Fake_source {
 public:
  using Fake_source::Fake_source;
  Status still_as_read() override {
    ++asked;
    return Status::failed_without_cause();
  }
  int asked = 0;
};

TEST(TextInput, AnInputThatChangedWhileReadFailsAtItsEnd) {
  // Its end, or a byte 26: the lines before it are read, then the failure.
  for (const char* data : {"a\nb\n",
                           "a\nb\n\x1a"
                           "c\n"}) {
    // At a byte 26 the failure is set while "a\nb\n" is still to be handed out; underflow() gives
    // those bytes first and throws at the next call.
    Changing_source source({data});
    Text_input_buf buffer(source);
    std::istream in(&buffer);
    EXPECT_EQ(read_lines(in), (Lines{"a", "b"})) << data;
    EXPECT_TRUE(in.bad()) << data;
    EXPECT_EQ(source.asked, 1) << data;
  }
}

// The source is asked whether it changed once the last line is taken, not
// when the block that holds the byte 26 is read: the whole dialogue over a
// short list lies between the two.
TEST(TextInput, AnInputIsAskedWhetherItChangedOnlyAfterItsLastLine) {
  Changing_source source(
      {"a\nb\n\x1a"
       "c\n"});
  Text_input_buf buffer(source);
  std::istream in(&buffer);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "b");
  EXPECT_EQ(source.asked, 0);
  EXPECT_TRUE(buffer.ended());
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(source.asked, 1);
  EXPECT_TRUE(buffer.failed());
}

TEST(TextInput, EndIsStickyAndNothingBehindByte26IsRead) {
  Fake_source source(
      {"a\x1a"
       "b\n",
       "c\n"});
  Text_input_buf buffer(source, 64);
  std::istream in(&buffer);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(std::getline(in, line));
  // Without this the stream's own eofbit would stop the next getline before it reached the buffer,
  // and the buffer's sticky end would go untested.
  in.clear();
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  EXPECT_EQ(source.reads, 1);
  EXPECT_TRUE(buffer.ended());
}

TEST(TextInput, EndOfSourceIsNotAskedForAgain) {
  Fake_source source({"a\n"});
  Text_input_buf buffer(source);
  std::istream in(&buffer);
  std::string line;
  while (std::getline(in, line)) {
  }
  // Taken after the loop, so it includes the read that met the end; a further read would raise it.
  int reads = source.reads;
  in.clear();
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(source.reads, reads);
}

TEST(TextInput, ReadErrorIsToldApartFromTheEnd) {
  Fake_source source({"a\nb"}, /*fail_at_end=*/true);
  Text_input_buf buffer(source);
  std::istream in(&buffer);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "a");
  // The "b" had arrived, but the failure came before its line end, so it does not count as a line.
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_TRUE(in.bad());
  EXPECT_TRUE(buffer.failed());
}

TEST(TextInput, InputIsReadABlockAtATime) {
  std::string data(10000, 'x');
  Fake_source source({data});
  Text_input_buf buffer(source, 4096);
  std::istream in(&buffer);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, data);
  // 10000 bytes come as 4096, 4096 and 1808; with no LF in them, getline has to read up to the
  // end.
  EXPECT_EQ(source.reads, 4);  // three blocks, then the end
}

TEST(ReadLineStart, KeepsTheStartOfEachLineAndPassesOverTheRest) {
  const struct {
    std::vector<std::string> pieces;
    Lines lines;  // the first 3 characters of each
  } cases[] = {
      {{"abc\nde\n\nf"}, {"abc", "de", "", "f"}},
      {{"abcdef\nxyz\n"}, {"abc", "xyz"}},
      {{"abcd"}, {"abc"}},
      {{"abc"}, {"abc"}},
      {{"ab", "cd", std::string(100000, 'e'), "\ng\r\n"}, {"abc", "g"}},
      {{std::string("\0\0\0\0\n\0", 6)},
       {std::string(3, '\0'), std::string(1, '\0')}},
  };
  // With 3 kept, "abc" and its LF fit exactly and nothing is passed over, while "abcdef" sets
  // failbit after "abc" and the rest is ignored up to the LF. NULs survive because the length
  // comes from gcount(), not from a search for the closing NUL.
  for (const auto& c : cases) {
    Fake_source source(c.pieces);
    Text_input_buf buffer(source, 7);
    std::istream in(&buffer);
    Lines lines;
    for (std::string line; read_line_start(in, line, 3);) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_FALSE(in.bad());
  }
}

// Short starts, as records and answers keep, and long ones are kept alike.
TEST(ReadLineStart, KeepsAStartOfAnyLength) {
  // On both sides of short_start: 62 and 63 are read on the stack, 64 and 300 straight into the
  // string.
  for (const std::size_t keep :
       {std::size_t{62}, std::size_t{63}, std::size_t{64}, std::size_t{300}}) {
    const std::string longer(keep + 5, 'a');
    const std::string exact(keep, 'b');
    // A line too long, one that fits exactly, an empty one, and one a character too long that ends
    // with the input instead of an LF.
    Fake_source source({longer + "\n" + exact + "\n\n" + exact + "c"});
    Text_input_buf buffer(source, 16);
    std::istream in(&buffer);
    Lines lines;
    for (std::string line; read_line_start(in, line, keep);) {
      lines.push_back(line);
    }
    EXPECT_EQ(lines, (Lines{longer.substr(0, keep), exact, "", exact})) << keep;
    EXPECT_FALSE(in.bad());
  }
}

TEST(ReadLineStart, KeepingNothingStillCountsTheLines) {
  Fake_source source({"ab\n\ncd"});
  Text_input_buf buffer(source);
  std::istream in(&buffer);
  Lines lines;
  // The room then holds just the closing NUL: "ab" and "cd" are passed over whole, and the empty
  // line gives up only its LF.
  for (std::string line; read_line_start(in, line, 0);) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"", "", ""}));
}

TEST(ReadLineStart, LineCutShortByAReadErrorIsNoLine) {
  // The failure strikes in two places: for "abcdef" while the rest after "abc" is passed over, for
  // "ab" inside getline itself.
  for (const char* data : {"ab\nabcdef", "ab\nab"}) {
    Fake_source source({data}, /*fail_at_end=*/true);
    Text_input_buf buffer(source, 4);
    std::istream in(&buffer);
    std::string line;
    EXPECT_TRUE(read_line_start(in, line, 3));
    EXPECT_EQ(line, "ab");
    EXPECT_FALSE(read_line_start(in, line, 3)) << data;
    EXPECT_TRUE(in.bad());
  }
}

// Every allocation from start() on is failed.
class Every_allocation final : public failing_allocator::Watcher {
 public:
  bool counts() const override { return true; }
  std::size_t progress() const override { return 0; }
};

// Memory that runs out while a start grows past the one before (a short
// line, then a long one) reads no line, and fails the stream: the line
// before is not read again.
TEST(ReadLineStart, AStartThatCannotGrowIsNoLine) {
  for (const std::size_t keep : {std::size_t{40}, std::size_t{300}}) {
    Fake_source source({"ab\n" + std::string(keep + 2, 'c') + "\n"});
    Text_input_buf buffer(source, 16);
    std::istream in(&buffer);
    std::string line;
    ASSERT_TRUE(read_line_start(in, line, 2));
    const Every_allocation watcher;
    failing_allocator::start(1, watcher, true);
    const bool read = read_line_start(in, line, keep);
    failing_allocator::stop();
    EXPECT_FALSE(read) << keep;
    EXPECT_TRUE(in.bad()) << keep;
  }
}

}  // namespace
