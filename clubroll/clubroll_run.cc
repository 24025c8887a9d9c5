#include "clubroll_run.h"

#include <cstdint>
#include <string>

#include "console.h"
#include "lib_member.h"
#include "program.h"

namespace {

// The first character of the answer decides; the rest of the line is dropped.
bool enrols(const std::string& answer) {
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace

int run_clubroll(std::istream& uclass_file, std::ostream& library_file,
                 std::istream& console_in, std::ostream& console_out) {
  Lib_member member;
  std::int32_t count = 0;
  std::string line;
  while (read_record_line(uclass_file, line)) {
    member.parse_record_line(line);
    member.echo_student(console_out);
    console_out << "Is this member(Y/N)  ";
    if (!enrols(read_answer(console_in))) continue;
    console_out << "enter position (member,chairman,secretary ";
    member.position = read_answer(console_in);
    member.upcase_position();
    console_out << "enter date join dd-mm-yy ";
    member.date_joined = read_answer(console_in);
    console_out << "-------------" << std::endl;
    member.write_member_line(library_file);
    if (!library_file) return report_failure(console_out, library_file_error);
    ++count;
  }
  if (uclass_file.bad()) return report_failure(console_out, uclass_read_error);
  console_out << "\n     " << count << " created in library.dat \n"
              << std::endl;
  return 0;
}
