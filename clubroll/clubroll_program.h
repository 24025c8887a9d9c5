// The clubroll program as its main, --help, the tests and fuzzing know it:
// its files, their messages and its run. Scripts match its messages as they
// stand, the missing dot of "librarydat" included.
#ifndef CLUBROLL_CLUBROLL_PROGRAM_H_
#define CLUBROLL_CLUBROLL_PROGRAM_H_

#include "program_description.h"

extern const Program clubroll_program;

#endif  // CLUBROLL_CLUBROLL_PROGRAM_H_
