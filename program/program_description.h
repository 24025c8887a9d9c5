// What a run over a data file and the console is, to everything that drives
// one (the program frame, the runs in memory, fuzzing): how it ends, and the
// description of a program, its files and the messages that name them.
#ifndef PROGRAM_PROGRAM_DESCRIPTION_H_
#define PROGRAM_PROGRAM_DESCRIPTION_H_

#include <cstdint>
#include <ios>
#include <istream>
#include <ostream>

#include "letters.h"

// How a run ended: normally, or at the first stream that failed.
enum class Run_end { normal, answers_failed, output_failed, input_failed };

// The end that the run's streams show: the first one that failed (a read
// or write error, not the end of an input), in the order the operator is
// told of them: the console's input, then the output file, then the input
// file.
Run_end end_shown_by(const std::ios& console_in, const std::ios& output_file,
                     const std::ios& input_file);

// Where the operator's answers came to their end while students were
// left to ask: the last student whose question still found an answer, 0
// when the first found none; and the last student whose answer was read,
// an empty one too, 0 before the first.
struct Answers_end {
  bool came_early = false;
  std::int64_t after_student = 0;
  std::int64_t asked = 0;
};

// Notes the answer to the question of `student`, and whether it is the
// first that found the answers at their end (`got_none`: it read nothing,
// as every answer after that end does).
inline void note_answer(const std::istream& console_in, bool got_none,
                        std::int64_t student, Answers_end& answers) {
  answers.asked = student;
  if (answers.came_early || !got_none || !console_in.eof()) return;
  answers.came_early = true;
  answers.after_student = student - 1;
}

// A run over its four open streams; `answers` tells where the answers came
// to their end, if they did before the list. The input's columns are
// counted as `columns` says (bytes, or the letters of a list saved as
// UTF-8), and so are the output's.
using Run = Run_end (*)(std::istream& input_file, std::ostream& output_file,
                        std::istream& console_in, std::ostream& console_out,
                        Answers_end& answers, Columns columns);

// What a run reads or writes, with the message, written without a line
// end, that tells the operator it could not be opened, read or written (the
// program then ends with status 1), and, for --help, what gives that
// message, in lines that end in LF: a data file, or the console's answers.
struct Run_stream {
  const char* name;
  const char* message;
  const char* causes;
};

// A file of the current directory that a program reads or writes: for an
// input, what the operator is told to do when it is not there. A list that
// a run writes has three more names beside it: the copy of the list as it
// was before the latest run, the name that the copy and the mark are made
// under before they take their own, and the mark that says the list is
// part-written, from its emptying until the run that writes it ends whole;
// and the program that writes it, for the run that reads it.
struct Data_file : Run_stream {
  const char* when_missing = nullptr;
  const char* kept_as = nullptr;
  const char* kept_while_made = nullptr;
  const char* marked_as = nullptr;
  const char* written_by = nullptr;
};

// The console's input, which gives the answers to every program.
inline constexpr Run_stream console_answers = {"standard input",
                                               "error in standard input",
                                               "the answers cannot be read\n"};

// A program, once for all that runs it, tells of it or checks it.
struct Program {
  const char* name;         // as the operator types it
  const char* description;  // for --help: what it reads, asks and writes
  Data_file input;          // in the current directory
  Data_file output;         // in the current directory, overwritten
  Run run;
  // What became of the students that the answers did not reach.
  const char* unanswered;
};

// The file whose message tells of a run's end; nullptr for a normal end.
const Run_stream* file_at_fault(const Program& program, Run_end end);

// Shows the operator the message of `file` on `console`, as it stands, with
// no line end, and puts it on the screen at once.
void show_message(std::ostream& console, const Run_stream& file);

#endif  // PROGRAM_PROGRAM_DESCRIPTION_H_
