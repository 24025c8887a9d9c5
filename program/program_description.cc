/*
 * Reduces a run's stream states to one Run_end, then maps that to the stream whose message is due.
 */
#include "program_description.h"

Run_end end_shown_by(const std::ios& console_in, const std::ios& output_file,
                     const std::ios& input_file) {
  // bad() ignores eofbit and a lone failbit, so answers that merely ran out still count as normal.
  if (console_in.bad()) return Run_end::answers_failed;
  if (output_file.bad()) return Run_end::output_failed;
  if (input_file.bad()) return Run_end::input_failed;
  return Run_end::normal;
}

const Run_stream* file_at_fault(const Program& program, Run_end end) {
  switch (end) {
    case Run_end::answers_failed:
      return &console_answers;
    case Run_end::output_failed:
      // Points into `program`, which must outlive the result.
      return &program.output;
    case Run_end::input_failed:
      return &program.input;
    case Run_end::normal:
      break;
  }
  return nullptr;
}

void show_message(std::ostream& console, const Run_stream& file) {
  console << file.message << std::flush;
}
