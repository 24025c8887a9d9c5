// The command line of a console program that takes no arguments: it answers
// --help and --version, and refuses anything else, without touching a file.
#ifndef PLATFORM_COMMAND_LINE_H_
#define PLATFORM_COMMAND_LINE_H_

// What a program tells about itself in --help, besides what all of them
// share (the usage line, the console, the statuses). Lines end in LF.
struct Program_about {
  const char* name;         // as the operator types it
  const char* description;  // what it reads, asks and writes
  const char* messages;     // its file messages, one line each
};

// Answers arguments given to a program that takes none: "--help" prints the
// usage text and "--version" the name and version on standard output, status
// 0 (1 when standard output cannot be written); anything else prints a
// one-line usage message on standard error, status 2. Returns the status.
int answer_arguments(int argc, const char* const* argv,
                     const Program_about& about);

#endif  // PLATFORM_COMMAND_LINE_H_
