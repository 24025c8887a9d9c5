#include "fitted_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string fitted(const std::string& line, std::size_t columns,
                   std::size_t first_column = 0) {
  Fitted_text text;
  text.add_line(line.data(), line.size(), {columns, first_column}, "|");
  return std::string(text.text(), text.size());
}

// Each case: the line, the screen's width and first column, and the text
// made, "|" for each line end.
TEST(FittedText, BreaksAtWordsAndIndentsWhatFollows) {
  const struct {
    const char* line;
    std::size_t columns;
    std::size_t first_column;
    const char* made;
  } cases[] = {
      {"one two three", 0, 0, "one two three|"},     // no screen
      {"one two three", 14, 0, "one two three|"},    // fits, last free
      {"one two three", 13, 0, "one two|  three|"},  // last column kept
      {"one two three four", 10, 0, "one two|  three|  four|"},
      {"one  two", 6, 0, "one|  two|"},           // both spaces go
      {"abcdefghij", 6, 0, "abcde|  fgh|  ij|"},  // no space: cut
      {"one two", 10, 6, "one|  two|"},           // after a message
      {"abcdef gh", 10, 6, "|  abcdef|  gh|"},    // nothing fits there
      {"one two", 3, 0, "one two|"},              // too narrow to break
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitted(c.line, c.columns, c.first_column), c.made)
        << c.line << " in " << c.columns << " from " << c.first_column;
  }
}

// No line of the screen is as wide as the screen, whatever the width.
TEST(FittedText, NoScreenLineReachesTheLastColumn) {
  const std::string line =
      "placement: there is no class.dat in this folder: start placement in"
      " the folder that holds it, then start placement again";
  for (std::size_t columns = 4; columns < 130; ++columns) {
    const std::string made = fitted(line, columns, 21);
    std::size_t column = 21;
    for (char byte : made) {
      if (byte == '|') {
        column = 0;
        continue;
      }
      ++column;
      ASSERT_LT(column, columns) << made;
    }
  }
}

}  // namespace
