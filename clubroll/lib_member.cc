/*
 * Writes a student's record fields, position and joining date as one line, and capitalises the
 * position in place.
 */
#include "lib_member.h"

namespace {
constexpr int position_width = 10;
constexpr int date_width = 8;
}  // namespace

void Lib_member::write_member_line(std::ostream& out) const {
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  Gathered_line line(out);
  add_record_fields(line);
  line.add_field(position, position_width, columns)
      .add_field(date_joined, date_width, columns)
      .end_line();
}

void Lib_member::upcase_position() {
  for (std::size_t at = 0; at < position.size(); ++at) {
    char& c = position[at];
    if (c == '\0') {
      position.resize(at);  // a NUL ends the answer
      return;
    }
    // Bytes above 0x7f never fall in this range, so accented letters stay as typed.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}
