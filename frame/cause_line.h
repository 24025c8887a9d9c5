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
#include "sentences.h"
#include "status.h"

// What failed.
enum class Failed_part {
  input,             // the file the run reads
  output,            // the file the run writes
  answers,           // standard input, which gives the answers
  screen_is_a_file,  // standard output is one of the data files (or may be)
  screen,            // standard output could not be written
  copy,              // the output's copy, made before it is emptied
  mark,              // the output's mark, made before it is emptied
  unmark,            // the output's mark, removed once the run ended whole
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
  // What fills a sentence's holes (see sentences.h).
  struct Holes {
    explicit Holes(const Program& program);
    const char* program;
    const char* input;
    const char* output;
    const char* file = nullptr;
    const char* copy = nullptr;
    const char* mark = nullptr;
    const char* writer = nullptr;
    const char* same = nullptr;
    const char* txt = nullptr;
    const char* cause = nullptr;
    const char* step = nullptr;
    const char* folder = nullptr;
    const char* beside = nullptr;
    const char* advice = nullptr;
    const char* none = nullptr;
    long long number = 0;
    long long cause_number = 0;  // N within the cause's words
  };

  void say(Says says, const Holes& holes) { fill(sentence(says), holes); }
  void fill(const char* text, const Holes& holes, bool in_cause = false);
  void fill_hole(const char* name, std::size_t size, const Holes& holes,
                 bool in_cause);
  void add_number(long long number);
  Says input_says(const Data_file& file, const Status& cause, int error,
                  const Failure_setting& setting, Holes& holes);
  Says output_says(const Data_file& file, const Status& cause, int error,
                   Holes& holes);
  static Says answers_says(const Status& cause, int error,
                           const char*& cause_words, long long& number);

  Bounded_text<512> text_;
};

#endif  // FRAME_CAUSE_LINE_H_
