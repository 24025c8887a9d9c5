#include "lib_member.h"

#include <iomanip>

namespace {
constexpr int position_width = 10;
constexpr int date_width = 8;
}  // namespace

void Lib_member::write_member_line(std::ostream& out) const {
  write_record_fields(out);
  out << std::setw(position_width) << position << std::setw(date_width)
      << date_joined << std::endl;
}

void Lib_member::upcase_position() {
  std::string::size_type nul = position.find('\0');
  if (nul != std::string::npos) position.erase(nul);
  for (char& c : position) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}
