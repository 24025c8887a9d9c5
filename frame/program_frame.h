// The frame of a console program that turns one data file into another: open
// the input, then the output, run, close the output, then the input, pause.
#ifndef FRAME_PROGRAM_FRAME_H_
#define FRAME_PROGRAM_FRAME_H_

#include "program_description.h"
#include "system.h"

// How a run of the frame ended: its exit status, the file whose message the
// operator was shown (none after a normal end, or when no message could be
// shown), and the cause that the system gave for the failure, which no
// screen shows (a failure without a cause when the system gave none; done
// after a normal end).
struct Program_end {
  int status = 0;
  const Run_stream* at_fault = nullptr;
  Status cause;
};

// Opens both files of `program` on `system`, runs it over them and the console,
// puts the output on stable storage, closes the files and, after a normal end,
// pauses. A file that cannot be opened is reported before anything else is
// touched, and ends the program with status 1; so is an output file that is
// also the input file or the console input, that another run is writing,
// or that cannot be told apart from them. A run that ends at a failure
// shows the message of the file at fault, status 1. Standard output open
// on a data file gets nothing: the message goes to standard error, unless
// that is a data file too. A console that could not be written gives
// status 1 at the end; so does memory that ran out, reported as what the
// run was doing.
Program_end run_console_program(System& system, const Program& program);

// The whole program: the command line's answer when arguments are given
// (see answer_arguments()), else the run. Returns the exit status.
int program_main(System& system, int argc, const char* const* argv,
                 const Program& program);

#endif  // FRAME_PROGRAM_FRAME_H_
