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
#include <cstdint>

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
  copy,           // the output's copy, made before it is emptied
  mark,           // the output's mark, made before it is emptied
  unmark,         // the output's mark, removed once the run ended whole
};

// What standard error is told of a run's output where no part failed.
enum class Note {
  copy_holds_the_list,  // the run emptied the output, and failed or was
                        // ended: its copy holds it as it was before
  answers_ended,        // the answers ended before the list
};

// What the frame saw around a failure that changes the advice.
struct Failure_setting {
  // The program is alone on a console window of its own, which closes with
  // it (started from Explorer): it has no folder to be started in.
  bool own_console = false;
  // The name of a missing list with ".txt" after it, where a file of that
  // name is there (a list that Notepad saved so).
  const char* saved_as = nullptr;
};

// What a run that failed left in its output, once that was emptied.
struct Left_in_output {
  Answers_end answers;
  bool output_failed = false;  // the output holds some of the answers only
  bool room_first = false;     // the disk is full: room is made first
};

// Whether the cause is a full disk (or a file too large for it).
bool is_no_room(const Status& cause, int error);

class Cause_line {
 public:
  // `error` is the runtime's number nearest to `cause` (see
  // Process::runtime_error_of()), 0 for none.
  Cause_line(const Program& program, Failed_part part, const Run_stream& file,
             const Status& cause, int error,
             const Failure_setting& setting = {});

  // After a failure that came once the output was emptied: what the output
  // holds, and that its copy holds it as it was before the run.
  Cause_line(const Program& program, const Left_in_output& left);

  // Standard output is `list`, and the shell emptied it to start the
  // program: whether its copy (`copy_holds`) has it as it was before the
  // last run that wrote it.
  Cause_line(const Program& program, const Data_file& list, bool copy_holds);

  // A note on the output: where the answers ended, and whether its copy
  // holds it as it was before the run (`copy_holds`).
  Cause_line(const Program& program, Note note, const Answers_end& answers,
             bool copy_holds);

  const char* text() const { return text_.text(); }
  std::size_t size() const { return text_.size(); }

 private:
  void add(const char* words) { text_.add(words); }
  void add_number(long long number);
  void tell_input(const Program& program, const Data_file& file,
                  const Status& cause, int error,
                  const Failure_setting& setting);
  void tell_missing(const Program& program, const Data_file& file,
                    const Failure_setting& setting);
  void tell_output(const Program& program, const Data_file& file,
                   const Status& cause, int error);
  void tell_answers(const Program& program, const Status& cause, int error);
  void tell_screen_a_file(const Run_stream& file, const Status& cause);
  void tell_copy(const Program& program, const Run_stream& in_the_way,
                 const Status& cause, int error);
  void tell_mark(const Program& program, const Data_file& list,
                 const Status& cause, int error);
  void tell_unmark(const Data_file& output, const Status& cause, int error);
  void tell_what_to_do(const Status& cause, int error, const char* in_the_way,
                       const char* to_remove);
  void tell_screen_cause(int error);
  void tell_short_cause(const Status& cause, int error);
  void tell_cause_unnamed(const Status& cause, int error);
  void tell_again(const Program& program);

  Bounded_text<512> text_;
  bool again_ = true;  // the advice ends "then start the program again"
};

#endif  // FRAME_CAUSE_LINE_H_
