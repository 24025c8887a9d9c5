/*
 * Each record is parsed, shown, given the class typed for it and written before the next is read,
 * so the output keeps the input's order.
 */
#include "placement_run.h"

#include <cstdint>
#include <string>
#include <utility>

#include "answer.h"
#include "gathered_line.h"
#include "student.h"

Run_end run_placement(std::istream& class_file, std::ostream& uclass_file,
                      std::istream& console_in, std::ostream& console_out,
                      Answers_end& answers, Columns columns) {
  Student student(columns);
  std::string line;
  std::int64_t count = 0;
  while (read_record_line(class_file, line, columns)) {
    student.parse_record_line(line);
    ++count;
    Gathered_line(console_out)
        .add("Update class for student ")
        .add(count)
        .end_line();
    student.echo_student(console_out);
    console_out << "Enter class given to student (3char) ";
    std::string answer = read_answer(console_in);
    if (console_in.bad()) break;  // no line for an answer that failed
    // Emptiness is tested before the move below, which leaves the string's contents unspecified.
    note_answer(console_in, answer.empty(), count, answers);
    student.set_class(std::move(answer));
    student.write_record_line(uclass_file);
    // Without this stop the operator would go on answering for students whose records cannot be
    // stored.
    if (uclass_file.bad()) break;
  }
  return end_shown_by(console_in, uclass_file, class_file);
}
