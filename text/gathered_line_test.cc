#include "gathered_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A field gives the same bytes wherever it falls: in the room, across its
// end, or longer than all of it.
TEST(GatheredLine, AFieldGivesTheSameBytesWhereverItFalls) {
  const struct {
    std::size_t before;  // bytes gathered ahead of the field
    std::string value;
    std::size_t width;
  } cases[] = {
      {0, "ab", 10},
      {120, "ab", 10},
      {126, "ab", 10},
      {127, "", 40},
      {100, "ab", 300},
      {0, std::string(200, 'v'), 4},
      {120, "abcd", 4},
      {128, "a", 2},
      {50, std::string(90, 'v'), 100},
      // A line that fills the room to its last byte before its end, and a
      // padding longer than the room left that ends in one space.
      {128, "", 0},
      {127, "a", 1},
      {100, "", 33},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    const std::string ahead(c.before, '-');
    Gathered_line(out).add(ahead).add_field(c.value, c.width).end_line();
    std::string padding(c.value.size() < c.width ? c.width - c.value.size() : 0,
                        ' ');
    EXPECT_EQ(out.str(), ahead + c.value + padding + "\n")
        << c.before << " " << c.value.size() << " " << c.width;
  }
}

}  // namespace
