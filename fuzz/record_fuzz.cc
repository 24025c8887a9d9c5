// The record line: any line gives a student whose fields fill their columns;
// written back it gives the first 28 columns of the line, padded; read again
// it gives the same student; and its echo shows the fields as held.
#include <algorithm>
#include <sstream>
#include <string>

#include "fuzz_check.h"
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

  std::ostringstream echo;
  s.echo_student(echo);
  FUZZ_CHECK(echo.str() == "Id :" + s.id + " Name:" + s.name + " sex: " +
                               s.sex + " class: " + s.class_code + "\n");

  // The same bytes typed as a position: upper case a-z only, cut at a NUL.
  Lib_member m;
  m.position = line;
  m.upcase_position();
  FUZZ_CHECK(m.position.size() == std::min(line.size(), line.find('\0')));
  for (std::size_t i = 0; i < m.position.size(); ++i) {
    const char c = line[i];
    FUZZ_CHECK(m.position[i] ==
               (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c));
  }
  return 0;
}
