/*
 * Makes the member list in one pass, holding one student at a time. Each record is parsed and
 * echoed, the operator's answers fill in the same Lib_member, and its line is written before the
 * next record is read. A bad stream breaks the loop early.
 */
#include "clubroll_run.h"

#include <cstdint>
#include <string>

#include "answer.h"
#include "gathered_line.h"
#include "lib_member.h"

namespace {

// The first character of the answer line decides; the rest of the line is
// passed over, never kept.
bool enrols(const std::string& answer) {
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace

Run_end run_clubroll(std::istream& uclass_file, std::ostream& library_file,
                     std::istream& console_in, std::ostream& console_out,
                     Answers_end& answers, Columns columns) {
  Lib_member member(columns);
  std::int64_t count = 0;
  std::int64_t students = 0;
  std::string line;
  while (read_record_line(uclass_file, line, columns)) {
    member.parse_record_line(line);
    ++students;
    member.echo_student(console_out);
    console_out << "Is this member(Y/N)  ";
    const std::string answer = read_answer_start(console_in, 1);
    if (console_in.bad()) break;  // no line for an answer that failed
    // The count already includes this student, so the first is reported as 1.
    note_answer(console_in, answer.empty(), students, answers);
    if (!enrols(answer)) continue;
    console_out << "enter position (member,chairman,secretary ";
    member.position = read_answer(console_in);
    if (console_in.bad()) break;
    member.upcase_position();
    console_out << "enter date join dd-mm-yy ";
    member.date_joined = read_answer(console_in);
    if (console_in.bad()) break;
    Gathered_line(console_out).add("-------------").end_line();
    member.write_member_line(library_file);
    if (library_file.bad()) break;
    ++count;
  }
  // The streams' states, not the way the loop was left, decide the end; the count is shown after a
  // normal one only.
  const Run_end end = end_shown_by(console_in, library_file, uclass_file);
  if (end != Run_end::normal) return end;
  console_out << "\n     " << count << " created in library.dat \n"
              << std::endl;
  return Run_end::normal;
}
