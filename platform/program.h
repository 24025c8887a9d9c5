// The frame of a console program that turns one data file into another: open
// the input, then the output, run, close the output, then the input, pause.
#ifndef PLATFORM_PROGRAM_H_
#define PLATFORM_PROGRAM_H_

#include <istream>
#include <ostream>

// A data file of the current directory, with the message, written without a
// line end, that tells the operator it could not be opened, read or written.
struct Data_file {
  const char* name;
  const char* error;
};

// The run over the open streams; returns the exit status and has reported
// its own failures when that is not 0.
using File_run = int (*)(std::istream& input_file, std::ostream& output_file,
                         std::istream& console_in, std::ostream& console_out);

// Opens both files, runs `run` over them and the console, puts the output on
// stable storage, closes the files and, after a normal end, pauses. A file
// that cannot be opened is reported before anything else is touched, and
// ends the program with status 1; so is an output file that is also the
// input file or the console input, that another run is writing, or that
// cannot be told apart from them. Standard output open on a data file gets
// nothing: the message goes to standard error, unless that is a data file
// too. A console that could not be written gives status 1 at the end; so
// does memory that ran out, reported as what the run was doing. Returns the
// exit status.
int run_console_program(Data_file input, Data_file output, File_run run);

#endif  // PLATFORM_PROGRAM_H_
