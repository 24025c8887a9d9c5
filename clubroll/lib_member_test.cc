/*
 * Checks the capitals of a position, and the member line byte for byte, with lines built on a
 * parsed sample student.
 */
#include "lib_member.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sample_students.h"

namespace {

TEST(UpcasePosition, TurnsOnlyAToZIntoCapitals) {
  // The characters {, `, @ and [ lie just outside the two letter ranges, and the explicit lengths
  // keep a NUL from ending the string early.
  const struct {
    std::string typed, stored;
  } cases[] = {
      {"member", "MEMBER"},
      {"chairman", "CHAIRMAN"},
      {"secretary", "SECRETARY"},
      {"SECRETARY", "SECRETARY"},
      {"vice-chair 2", "VICE-CHAIR 2"},
      {"z\xe9\xe0\x80\xff{`@[", "Z\xe9\xe0\x80\xff{`@["},
      {"", ""},
      {std::string("chair\0man", 9), "CHAIR"},
      {std::string("\0x", 2), ""},
  };
  for (const auto& c : cases) {
    Lib_member m;
    m.position = c.typed;
    m.upcase_position();
    EXPECT_EQ(m.position, c.stored) << c.typed;
  }
}

std::string member_line(const std::string& position, const std::string& date) {
  Lib_member m;
  m.parse_record_line(sample_students::placed_ann);
  m.position = position;
  m.date_joined = date;
  std::ostringstream out;
  m.write_member_line(out);
  return out.str();
}

TEST(MemberLine, FieldsArePaddedOrWrittenWhole) {
  const std::string head = sample_students::placed_ann;
  EXPECT_EQ(member_line("SECRETARY", "01-02-09"),
            head + "SECRETARY 01-02-09\n");
  EXPECT_EQ(member_line("", ""), head + std::string(18, ' ') + "\n");
  // Twelve letters overrun the 10 columns uncut, so the date starts two columns late; its 6
  // characters are still padded to 8.
  EXPECT_EQ(member_line("VICECHAIRMAN", "1-2-09"),
            head + "VICECHAIRMAN1-2-09  \n");
  EXPECT_EQ(member_line("MEMBER", "01-02-2009"),
            head + "MEMBER    01-02-2009\n");
}

TEST(MemberLine, StartsWithTheInitialValues) {
  Lib_member m;
  std::ostringstream out;
  m.write_member_line(out);
  // The record line takes 28 columns, then come 10 + 8 blanks for the empty fields.
  EXPECT_EQ(out.str(),
            std::string(25, ' ') + "000" + std::string(18, ' ') + "\n");
}

}  // namespace
