// The command line of a console program that takes no arguments: it answers
// --help and --version, and refuses anything else, without touching a file.
#ifndef FRAME_COMMAND_LINE_H_
#define FRAME_COMMAND_LINE_H_

#include "program_description.h"
#include "system.h"

// Answers arguments given to a program that takes none: "--help" prints the
// usage text, made from the program's description, and "--version" the
// name and version on standard output, status 0 (1 when standard output
// cannot be written); anything else prints a one-line usage message on
// standard error, status 2. Returns the status.
int answer_arguments(System& system, int argc, const char* const* argv,
                     const Program& program);

#endif  // FRAME_COMMAND_LINE_H_
