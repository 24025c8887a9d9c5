// The record line: any line gives a student whose fields fill their columns;
// written back it gives the first 28 columns of the line, padded; read again
// it gives the same student; and its echo shows the line's columns. Each
// check states the rule again in its own terms, not as the code does.
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "letters.h"
#include "lib_member.h"
#include "student.h"

namespace {

std::string record_fields(const Student& s) {
  std::ostringstream out;
  s.write_record_fields(out);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes,
                                      std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(bytes), size);
  Student s;
  s.parse_record_line(line);
  FUZZ_CHECK(s.id.size() == 4 && s.name.size() == 20);
  FUZZ_CHECK(s.class_code.size() <= 3);

  std::string padded = line.substr(0, 28);
  padded.resize(28, ' ');
  const std::string written = record_fields(s);
  FUZZ_CHECK(written == padded);

  Student back;
  back.parse_record_line(written);
  FUZZ_CHECK(back.id == s.id && back.name == s.name && back.sex == s.sex);
  std::string code = s.class_code;
  code.resize(3, ' ');
  FUZZ_CHECK(back.class_code == code);

  // The echo shows the line's own columns behind their labels: the class
  // code as far as the line has it, the other fields padded.
  const std::string class_columns = line.size() > 25 ? line.substr(25, 3) : "";
  std::ostringstream echo;
  s.echo_student(echo);
  FUZZ_CHECK(echo.str() ==
             "Id :" + padded.substr(0, 4) + " Name:" + padded.substr(4, 20) +
                 " sex: " + padded[24] + " class: " + class_columns + "\n");

  // The same bytes typed as a position: each of the 26 small letters as its
  // capital, every other byte kept, up to a NUL.
  const std::string small = "abcdefghijklmnopqrstuvwxyz";
  const std::string capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string expected;
  for (char c : line.substr(0, line.find('\0'))) {
    const std::size_t letter = small.find(c);
    expected += letter == std::string::npos ? c : capital[letter];
  }
  Lib_member m;
  m.position = line;
  m.upcase_position();
  FUZZ_CHECK(m.position == expected);

  // A line of UTF-8 read by its letters: the same rules, each field as
  // many letters wide, and no letter cut.
  Text_kind_scan scan;
  scan.add(line.data(), line.size());
  Columns columns = Columns::bytes;
  if (!scan.columns(columns) || columns != Columns::letters) return 0;
  Student u(Columns::letters);
  u.parse_record_line(line);
  FUZZ_CHECK(columns_of(u.id, columns) == 4 &&
             columns_of(u.name, columns) == 20 &&
             columns_of(u.sex, columns) == 1 &&
             columns_of(u.class_code, columns) <= 3);
  std::string first = line.substr(0, bytes_of_columns(line, 28, columns));
  first.append(28 - columns_of(first, columns), ' ');
  const std::string letters_written = record_fields(u);
  FUZZ_CHECK(letters_written == first);
  Text_kind_scan again;
  again.add(letters_written.data(), letters_written.size());
  FUZZ_CHECK(again.first_line_not_utf8() == 0);
  return 0;
}
