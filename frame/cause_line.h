// The line that tells the operator why a run failed and what to do, on
// standard error beside the message: the program, the cause in plain words,
// and the next step, as in
//   placement: there is no class.dat in this folder: start placement in
//   the folder that holds it
// It is made in a buffer of its own, so that it can be told when memory
// has run out.
#ifndef FRAME_CAUSE_LINE_H_
#define FRAME_CAUSE_LINE_H_

#include <cstddef>

#include "bounded_text.h"
#include "program_description.h"
#include "status.h"

// What failed.
enum class Failed_part {
  input,          // the file the run reads
  output,         // the file the run writes
  answers,        // standard input, which gives the answers
  screen_a_file,  // standard output is one of the data files (or may be)
  screen,         // standard output could not be written
};

// What is told of the output's kept copy, on standard error.
enum class Copy_note {
  not_kept_before_emptied,  // the run goes on, and empties the output
  not_kept_after_whole_run,
  kept_after_failure,  // the run emptied the output, which the copy holds
};

class Cause_line {
 public:
  // `error` is the runtime's number nearest to `cause` (see
  // Process::runtime_error_of()), 0 for none.
  Cause_line(const Program& program, Failed_part part, const Run_stream& file,
             const Status& cause, int error);

  // A line of the output's kept copy: `cause` is why it could not be
  // made.
  Cause_line(const Program& program, Copy_note note, const Status& cause,
             int error);

  const char* text() const { return text_.text(); }
  std::size_t size() const { return text_.size(); }

 private:
  void add(const char* words) { text_.add(words); }
  void add_number(int number);
  void tell_input(const Program& program, const Data_file& file,
                  const Status& cause, int error);
  void tell_output(const Program& program, const Data_file& file,
                   const Status& cause, int error);
  void tell_answers(const Program& program, const Status& cause, int error);
  void tell_screen_a_file(const Run_stream& file, const Status& cause);
  void tell_screen_cause(const Status& cause, int error);
  void tell_short_cause(const Status& cause, int error);
  void tell_cause_unnamed(const Status& cause, int error);
  void tell_again(const Program& program);

  Bounded_text<512> text_;
  bool again_ = true;  // the advice ends "then start the program again"
};

#endif  // FRAME_CAUSE_LINE_H_
