#include "failure_report.h"

#include <cerrno>

#include "bounded_text.h"
#include "exit_status.h"

namespace {

const Run_stream& file_of(const Program& program, Failed_part part) {
  switch (part) {
    case Failed_part::input:
      return program.input;
    case Failed_part::answers:
      return console_answers;
    default:
      return program.output;
  }
}

// The file whose name the cause tells by: for a copy that could not be
// made, a folder at one of its names, where there is one.
Run_stream named_in_cause(System& system, const Program& program,
                          Failed_part part) {
  Run_stream named = file_of(program, part);
  if (part != Failed_part::copy) return named;
  for (const char* name :
       {program.output.kept_as, program.output.kept_while_made}) {
    Files::File_info info;
    if (name && system.describe_named(name, info).ok() &&
        info.kind == Files::Kind::directory) {
      named.name = name;
    }
  }
  return named;
}

// The runtime's number to tell the operator by. A name that leads to a
// folder is told as one, though Windows' runtime refuses its open as a file
// that may not be used.
int error_to_tell(System& system, const Run_stream& file, const Status& cause) {
  Files::File_info named;
  if (cause.origin != Status::Origin::program &&
      system.describe_named(file.name, named).ok() &&
      named.kind == Files::Kind::directory) {
    return EISDIR;
  }
  return system.runtime_error_of(cause);
}

// A list that is missing may have been saved with ".txt" after its name.
const char* saved_with_txt(System& system, const Data_file& list,
                           Bounded_text<128>& name) {
  name.add(list.name);
  name.add(".txt");
  Files::File_info info;
  return system.describe_named(name.text(), info).ok() &&
                 info.kind == Files::Kind::regular
             ? name.text()
             : nullptr;
}

}  // namespace

bool Failure_report::error_stream_is_free() {
  if (!error_stream_free_) {
    error_stream_free_ = ::error_stream_is_free(system_, console_, program_);
  }
  return *error_stream_free_;
}

Program_end Failure_report::failed(Failed_part part, const Status& cause) {
  tell_failure(part, cause);
  console_.hold_failure_on_screen();
  return {exit_failure, &file_of(program_, part), cause};
}

Program_end Failure_report::failed_once_emptied(const Kept_before& kept,
                                                Failed_part part,
                                                const Status& cause,
                                                const Answers_end& answers) {
  tell_failure(part, cause);
  if (copy_is_recorded(system_, program_.output, kept.copy) &&
      error_stream_is_free()) {
    Left_in_output left;
    left.answers = answers;
    left.output_failed = part == Failed_part::output;
    left.room_first = left.output_failed &&
                      is_no_room(cause, system_.runtime_error_of(cause));
    const Cause_line line(program_, left);
    console_.tell_on_standard_error(line.text(), line.size());
  }
  console_.hold_failure_on_screen();
  return {exit_failure, &file_of(program_, part), cause};
}

// The console written into a data file would corrupt it: nothing goes
// there, and the message goes to standard error unless that is a data file
// too.
Program_end Failure_report::screen_is_a_file(const Overlap& shown) {
  if (error_stream_is_free()) {
    console_.show_on_standard_error(shown.file->message);
    const Run_stream named = {shown.name, shown.file->message,
                              shown.file->causes};
    const Cause_line line(program_, Failed_part::screen_is_a_file, named,
                          Status::done(), 0);
    console_.tell_cause(shown.file->message, line.text(), line.size(), true);
    if (shown.emptied) tell_emptied_by_shell(*shown.file);
  }
  return {exit_failure, shown.file, Status::failed_without_cause()};
}

Program_end Failure_report::screen_failed() {
  if (error_stream_is_free()) {
    const Status cause = console_.output_failure();
    const Cause_line line(program_, Failed_part::screen, program_.output, cause,
                          system_.runtime_error_of(cause));
    console_.tell_on_standard_error(line.text(), line.size());
  }
  return {exit_failure, nullptr, Status::done()};
}

void Failure_report::note(Note note, const Answers_end& answers,
                          bool copy_holds) {
  if (!error_stream_is_free()) return;
  const Cause_line line(program_, note, answers, copy_holds);
  console_.tell_on_standard_error(line.text(), line.size());
}

// Shows the message of the part that failed on the console, without a line
// end, and tells its cause on standard error, unless that is a data file.
void Failure_report::tell_failure(Failed_part part, const Status& cause) {
  const Run_stream& file = file_of(program_, part);
  show_message(console_.out(), file);
  if (!error_stream_is_free()) return;
  const Run_stream named = named_in_cause(system_, program_, part);
  const int error = part == Failed_part::answers
                        ? system_.runtime_error_of(cause)
                        : error_to_tell(system_, named, cause);
  Failure_setting setting;
  setting.own_console = console_.closes_with_the_program();
  Bounded_text<128> txt_name;
  if (part == Failed_part::input && error == ENOENT) {
    setting.saved_as = saved_with_txt(system_, program_.input, txt_name);
  }
  const Cause_line line(program_, part, named, cause, error, setting);
  console_.tell_cause(file.message, line.text(), line.size(), false);
}

// The list that the shell emptied for standard output, and whether its copy
// is there.
void Failure_report::tell_emptied_by_shell(const Data_file& list) {
  Files::File_info copy;
  const bool copy_holds = list.kept_as &&
                          system_.describe_named(list.kept_as, copy).ok() &&
                          copy.kind == Files::Kind::regular;
  const Cause_line line(program_, list, copy_holds);
  console_.tell_on_standard_error(line.text(), line.size());
}
