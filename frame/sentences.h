// Every line that a run can write on standard error, each a whole sentence
// with named holes, in one table (sentences.cc) that reads top to bottom.
// The holes, each in braces:
//   P       the program
//   IN      its list, the file it reads
//   OUT     its output, the file it writes
//   FILE    the data file at fault, its list or its output
//   BAK     that file's copy, made before it is emptied
//   WIP     that file's mark, made before it is emptied
//   W       the program that writes that file
//   SAME    the name that the output is under another name of
//   TXT     the name of a missing list with ".txt" after it
//   N       a number: a line, a student, an error
//   CAUSE   the cause in words, from the tables of causes below
//   STEP    what to do where a file beside the output could not be made
//   FOLDER  the name where a folder is in the way
//   BESIDE  the file beside the output that could not be made, BAK or WIP
//   ADVICE  the list's own advice where it is missing (its description's)
//   NONE    what a student with no answer was given (its description's)
#ifndef FRAME_SENTENCES_H_
#define FRAME_SENTENCES_H_

#include <cstddef>

enum class Says {
  // The list.
  input_held,
  input_changed,
  input_utf16,
  input_mixed,
  part_written_with_copy,
  part_written_alone,
  not_a_mark,
  missing_saved_as_txt,
  missing,
  missing_run_writer,
  missing_put_beside,
  input_folder,
  input_no_permission,
  in_use,
  input_disk_failed,
  input_no_memory,
  input_bad_name,
  input_other,
  // The output.
  output_held,
  output_under_another_name,
  output_is_the_answers,
  output_no_folder,
  output_folder,
  output_no_permission,
  output_read_only,
  output_no_room,
  output_disk_failed,
  output_no_memory,
  output_bad_name,
  output_other,
  // The answers.
  no_answers,
  answers_device_failed,
  answers_no_memory,
  answers_other,
  // Standard output.
  screen_is_a_file,
  screen_may_be_a_file,
  screen_failed,
  // The files beside the output.
  copy_failed,
  mark_failed,
  unmark_failed,
  // What each file holds after a failure once the output was emptied.
  holds_none,
  holds_none_room_first,
  holds_up_to,
  holds_up_to_room_first,
  holds_some,
  holds_some_room_first,
  // A shell that emptied a data file to start the program.
  shell_emptied_kept,
  shell_emptied_not_kept,
  // Notes on a run's output.
  answers_ended_after,
  answers_ended_after_kept,
  answers_ended_before,
  answers_ended_before_kept,
  copy_holds_the_list,
};

struct Sentence {
  Says says;
  const char* text;
};

// The table, in the order of Says.
extern const Sentence sentences[];
extern const std::size_t sentence_count;

inline const char* sentence(Says says) {
  return sentences[static_cast<std::size_t>(says)].text;
}

// The cause's words that fill {CAUSE}, and the steps that fill {STEP}.
enum class Cause_words {
  error_number,     // the runtime's number
  system_number,    // a number of the system's own
  no_cause,         // no number at all
  reader_ended,     // standard output: the program reading it has ended
  closed,           // standard output: closed
  device_full,      // standard output: a full device
  device_io_error,  // standard output: an I/O error
  device_refused,   // standard output: any other cause
};
const char* cause_words(Cause_words words);

// Why a file beside the output could not be made, and the step for it.
enum class Beside_cause {
  no_room,
  no_permission,
  folder,
  in_use,
  read_only,
  disk_failed,
  no_memory,
  changed,
  other,
};
struct Beside_words {
  Beside_cause cause;
  const char* words;  // nullptr: the cause's own words (see Cause_words)
  const char* step;
  const char* step_of_copy;  // where the copy's own step differs
};
const Beside_words& beside_words(Beside_cause cause);

#endif  // FRAME_SENTENCES_H_
