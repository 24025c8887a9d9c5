/*
 * Checks how a line's columns are counted and how a list's bytes are told to be single bytes,
 * UTF-8 or a mix. The first test calls the counting functions on short literals; the second feeds
 * a table of lists to a fresh scan and asks it for its verdict only once the whole list is in.
 */
#include "letters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Letters, ColumnsAreBytesOrLettersAndNoLetterIsCut) {
  const std::string jose = "Jos\xc3\xa9";  // José: 4 letters, 5 bytes
  EXPECT_EQ(columns_of(jose, Columns::bytes), 5u);
  EXPECT_EQ(columns_of(jose, Columns::letters), 4u);
  EXPECT_EQ(columns_of("\xe5\xad\xa6\xf0\x9f\x98\x80", Columns::letters), 2u);
  EXPECT_EQ(bytes_of_columns(jose, 4, Columns::letters), 5u);
  EXPECT_EQ(bytes_of_columns(jose, 3, Columns::letters), 3u);
  // Asking for more letters than there are gives the whole text, 5 bytes, not an error.
  EXPECT_EQ(bytes_of_columns(jose, 9, Columns::letters), 5u);
  // Counted in bytes, the cut falls after \xc3, inside the last letter: only counting by letters
  // keeps it whole.
  EXPECT_EQ(bytes_of_columns(jose, 4, Columns::bytes), 4u);
  // The accent is a code point of its own, so two letters are 1 + 2 bytes and the x stays out.
  EXPECT_EQ(bytes_of_columns("e\xcc\x81x", 2, Columns::letters), 3u);
}

// Each case: the list's bytes, in one piece and a byte at a time; whether
// it can be read, by which columns, and the line first of the wrong kind.
TEST(Letters, ALinesKindIsToldFromAllItsBytes) {
  const struct {
    const char* what;
    std::string list;
    bool readable;
    // Set for unreadable lists too: columns() stores letters once a whole UTF-8 letter was seen,
    // then returns false.
    Columns columns;
    std::int64_t bad_line;
  } cases[] = {
      {"ASCII", "S001Ann\r\nS002Bob\r\n", true, Columns::bytes, 0},
      {"ANSI", "S001Jos\xe9\r\n", true, Columns::bytes, 0},
      {"UTF-8", "S001Jos\xc3\xa9\r\nS002M\xc3\xbcller\r\n", true,
       Columns::letters, 0},
      {"the mark alone", "\xef\xbb\xbfS001Ann\r\n", true, Columns::letters, 0},
      {"CJK and an emoji", "S001\xe5\xad\xa6\xf0\x9f\x98\x80\n", true,
       Columns::letters, 0},
      {"UTF-8, then ANSI", "S001Jos\xc3\xa9\nS002\xe9\n", false,
       Columns::letters, 2},
      {"ANSI, then UTF-8", "S001\xe9\nS002\xc3\xa9\n", false, Columns::letters,
       1},
      {"a letter cut at the end", "S001\xc3\xa9\n\xc3", false, Columns::letters,
       2},
      {"an overlong form", "\xc3\xa9\n\xc0\xaf\n", false, Columns::letters, 2},
      {"a surrogate", "\xc3\xa9\n\xed\xa0\x80\n", false, Columns::letters, 2},
      {"an overlong form of three bytes", "\xc3\xa9\n\xe0\x80\xaf\n", false,
       Columns::letters, 2},
      {"an overlong form of four bytes", "\xc3\xa9\n\xf0\x8f\xbf\xbf\n", false,
       Columns::letters, 2},
      {"a letter beyond U+10FFFF", "\xc3\xa9\n\xf4\x90\x80\x80\n", false,
       Columns::letters, 2},
      {"every byte but UTF-8", "\x80\xff\xfe\n", true, Columns::bytes, 0},
      {"lines of ASCII counted eight bytes at a time",
       "S001Ann Smith\r\nS002Bob\nS3\n\n\nS004Jos\xc3\xa9 Long Name Here\r\n"
       "S005\xe9\n",
       false, Columns::letters, 7},
  };
  for (const auto& c : cases) {
    // A single byte never fills the eight-byte word, so the bytewise pass takes the slow path and
    // splits letters between calls, which the scan's members must carry over.
    for (const bool bytewise : {false, true}) {
      Text_kind_scan scan;
      if (bytewise) {
        for (char byte : c.list) scan.add(&byte, 1);
      } else {
        scan.add(c.list.data(), c.list.size());
      }
      Columns columns = Columns::bytes;
      EXPECT_EQ(scan.columns(columns), c.readable) << c.what;
      EXPECT_EQ(columns, c.columns) << c.what;
      // A list with no whole UTF-8 letter gives 0 even where bad bytes were noted, as in the ANSI
      // case.
      EXPECT_EQ(scan.first_line_not_utf8(), c.bad_line) << c.what;
    }
  }
}

}  // namespace
