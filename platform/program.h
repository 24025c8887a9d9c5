// The frame of a console program that turns one data file into another: open
// the input, then the output, run, close the output, then the input, pause.
#ifndef PLATFORM_PROGRAM_H_
#define PLATFORM_PROGRAM_H_

#include "os_calls.h"
#include "run.h"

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
// run was doing. Returns the exit status.
int run_console_program(os_calls::System& system, const Program& program);

// The whole program: the command line's answer when arguments are given
// (see answer_arguments()), else the run. Returns the exit status.
int program_main(os_calls::System& system, int argc, const char* const* argv,
                 const Program& program);

#endif  // PLATFORM_PROGRAM_H_
