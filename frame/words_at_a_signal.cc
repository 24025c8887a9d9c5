/*
 * Builds the whole line in the constructor and hands its text and size to the system, so that
 * nothing is left to compose when a signal comes; stop_saying() withdraws it.
 */
#include "words_at_a_signal.h"

#include "cause_line.h"

Words_at_a_signal::Words_at_a_signal(System& system, Console& console,
                                     const Program& program,
                                     const Os_file& input,
                                     const Os_file& output,
                                     const Kept_before& kept)
    : system_(system) {
  const Os_file& error = console.error_file();
  Files::File_info own;
  // Any doubt means silence: an identity that is not a clear no, or a failed describe(), returns
  // with saying_ still false. describe() goes before the name checks, which read `own`; a device
  // skips them.
  if (!copy_is_recorded(system, program.output, kept.copy) ||
      error.same_identity_as(input) != Same_identity::no ||
      error.same_identity_as(output) != Same_identity::no ||
      !error.describe(own).ok() ||
      (!Os_file::is_a_device(own) &&
       (kept_name_of(system, own, program.input) ||
        kept_name_of(system, own, program.output)))) {
    return;
  }
  const Cause_line line(program, Note::copy_holds_the_list, {}, true);
  const char* end = system.line_end();
  // The signal's own echo (^C) leaves the terminal's line begun.
  if (system.is_terminal(error.descriptor())) words_.add(end);
  words_.add_line(line.text(), line.size(), console.error_screen(), end);
  system_.say_when_ended(words_.text(), words_.size());
  saying_ = true;
}

void Words_at_a_signal::stop_saying() {
  // The destructor calls this again after an explicit call, and also where no words were set: both
  // do nothing.
  if (!saying_) return;
  system_.say_when_ended(nullptr, 0);
  saying_ = false;
}
