// The placement program as its main, --help, the tests and fuzzing know it:
// its files, their messages and its run.
#ifndef PLACEMENT_PLACEMENT_PROGRAM_H_
#define PLACEMENT_PLACEMENT_PROGRAM_H_

#include "program_description.h"

extern const Program placement_program;

#endif  // PLACEMENT_PLACEMENT_PROGRAM_H_
