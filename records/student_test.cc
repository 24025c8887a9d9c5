/*
 * Checks the fixed-width student record in both directions: a line is parsed into a Student,
 * written back, and the bytes are compared, so an error in either direction shows as a changed
 * column. Most cases start from the shared sample line `ann`, vary its length or class code, and
 * pass through the three helpers below. The last test covers the reader, which picks the lines
 * that reach the parser at all.
 */
#include "student.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_channel.h"
#include "sample_students.h"
#include "text_output.h"

namespace {

using sample_students::ann;

std::string record_fields(const Student& s) {
  std::ostringstream out;
  s.write_record_fields(out);
  return out.str();
}

std::string echo(const Student& s) {
  std::ostringstream out;
  s.echo_student(out);
  return out.str();
}

Student parsed(const std::string& line) {
  Student s;
  s.parse_record_line(line);
  return s;
}

TEST(Student, StartsWithItsInitialValues) {
  Student s;
  // The 25 spaces are the empty id and name padded to 4 and 20 columns, plus the one-space sex.
  EXPECT_EQ(record_fields(s), std::string(25, ' ') + "000");
  EXPECT_EQ(echo(s), "Id : Name: sex:   class: 000\n");
}

TEST(Student, ReadsAndWritesTheRecordLine) {
  Student s = parsed(ann);
  EXPECT_EQ(s.id, "S042");
  EXPECT_EQ(s.name, "Ann Smith" + std::string(11, ' '));
  EXPECT_EQ(s.sex, "F");
  EXPECT_EQ(s.class_code, "10A");
  EXPECT_EQ(record_fields(s), ann);
  // Twelve spaces follow the name: the 11 that pad it to 20 columns, which are part of the value,
  // and the separator before "sex:".
  EXPECT_EQ(echo(s), "Id :S042 Name:Ann Smith" + std::string(12, ' ') +
                         "sex: F class: 10A\n");
}

// A record line of the list is its fields and one line end, flushed: in the
// file before the next student is shown.
TEST(Student, TheRecordLineEndsAndIsFlushed) {
  Fake_sink sink;
  Text_output_buf file(sink);
  std::ostream out(&file);
  for (const char* code : {"11B", "", "11B-long"}) {
    Student s = parsed(ann);
    s.set_class(code);
    // Counting the writes around the call shows that each line reaches the sink at once and as a
    // single write.
    const std::size_t before = sink.writes.size();
    s.write_record_line(out);
    ASSERT_EQ(sink.writes.size(), before + 1) << code;
    EXPECT_EQ(sink.writes.back(), record_fields(s) + "\r\n") << code;
  }
  EXPECT_TRUE(out.good());
}

// The two expected values differ for a short class code, because it is padded only when written:
// "10" is read as "10" and goes out as "10 ".
struct Line_case {
  std::string line;
  std::string class_code;  // as read
  std::string written;     // the record fields written back
};

TEST(Student, LineLengthDecidesTheClassCode) {
  const std::string head = ann.substr(0, 25);
  const Line_case cases[] = {
      {ann + "trailing junk", "10A", ann},  // a line of 40 characters
      {head + "10", "10", head + "10 "},
      {head + "1", "1", head + "1  "},
      {head, "", head + "   "},
  };
  for (const Line_case& c : cases) {
    Student s = parsed(c.line);
    EXPECT_EQ(s.class_code, c.class_code) << c.line;
    EXPECT_EQ(s.id + s.name + s.sex, head) << c.line;
    EXPECT_EQ(record_fields(s), c.written) << c.line;
  }
}

// Padding stops at column 25, so the id, name and sex get their full widths while the class code
// stays empty.
TEST(Student, ShortLineIsReadAsIfPaddedTo25Columns) {
  Student s = parsed("S042Ann");
  EXPECT_EQ(s.id, "S042");
  EXPECT_EQ(s.name, "Ann" + std::string(17, ' '));
  EXPECT_EQ(s.sex, " ");
  EXPECT_EQ(s.class_code, "");
  EXPECT_EQ(parsed("S0").id, "S0  ");
  // 24 columns: the longest line with no sex column.
  EXPECT_EQ(record_fields(parsed(ann.substr(0, 24))),
            ann.substr(0, 24) + "    ");
}

TEST(Student, LongClassCodeIsWrittenWholeAndReadBackCut) {
  Student s = parsed(ann);
  s.set_class("11B-x");
  std::string line = record_fields(s);
  EXPECT_EQ(line, ann.substr(0, 25) + "11B-x");
  // The written line has 30 columns; reading takes only columns 25-27 as the class code, so "-x"
  // is lost.
  EXPECT_EQ(parsed(line).class_code, "11B");
}

// The class given goes out as typed, padded to three columns or longer,
// behind the student's own 25 columns; the echo shows it the same way.
TEST(Student, TheClassGivenGoesOutAsTyped) {
  const struct {
    std::string answer;
    std::string columns;
  } cases[] = {{"", "   "},
               {" 9b ", " 9b "},
               {"abcd", "abcd"},
               {"\xe9\xff", "\xe9\xff "}};
  for (const auto& c : cases) {
    Student s = parsed(ann);
    s.set_class(c.answer);
    EXPECT_EQ(record_fields(s), ann.substr(0, 25) + c.columns) << c.answer;
    // The echo adds no padding to the class code, so an empty answer leaves nothing between "
    // class: " and the line end.
    const std::string shown = echo(s);
    EXPECT_EQ(shown.substr(shown.rfind(" class: ")),
              " class: " + c.answer + "\n")
        << c.answer;
  }
}

TEST(Student, ShortValuesArePaddedAndPaddingStaysPartOfTheValue) {
  Student s;
  s.id = "12";
  s.name = "Bo";
  s.class_code = "7";
  std::string line = record_fields(s);
  EXPECT_EQ(line, "12  Bo" + std::string(18, ' ') + " 7  ");
  Student back = parsed(line);
  EXPECT_EQ(back.id, "12  ");
  EXPECT_EQ(back.sex, " ");
  EXPECT_EQ(echo(back).substr(0, 14), "Id :12   Name:");
}

TEST(Student, EveryByteValuePassesUnchanged) {
  std::string line(28, '\0');
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Even positions hold their own index, among them 0 (NUL) and 10 (LF), and odd ones hold 0x81
    // to 0x9B.
    line[i] = static_cast<char>(i % 2 ? 0x80 + i : i);
  }
  EXPECT_EQ(record_fields(parsed(line)), line);
}

TEST(ReadRecordLine, PassesOverLinesThatCarryNoStudent) {
  const std::string blank25(25, ' ');
  // Blank lines of 0, 3 and 24 columns are dropped, but 25 spaces count as a record. The last line
  // has no line end and comes back cut to its 28 record columns.
  std::istringstream in("\n   \n" + ann + "\n" + std::string(24, ' ') + "\n" +
                        blank25 + "\nS1\n" + ann.substr(0, 24) + "\n" + ann +
                        std::string(1000, '+'));
  std::vector<std::string> lines;
  for (std::string line; read_record_line(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{ann, blank25, "S1",
                                             ann.substr(0, 24), ann}));
}

}  // namespace
