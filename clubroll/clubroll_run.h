// The library club enrolment program: every student of the updated class
// list is shown, the operator says who belongs to the library club, with
// position and date of joining, and each member goes out as one member line.
#ifndef CLUBROLL_CLUBROLL_RUN_H_
#define CLUBROLL_CLUBROLL_RUN_H_

#include <istream>
#include <ostream>

#include "program_description.h"

// Runs over the open files: `uclass_file` ("uclass.dat") is read,
// `library_file` ("library.dat") is written; the operator is asked through
// `console_in` and `console_out`. After a normal end, shows the count of
// member lines created. Returns how the run ended: at the end of the list,
// or at a file or a console that could not be read, or a file that could
// not be written; `answers` tells after which student the answers ended,
// where they did before the list.
Run_end run_clubroll(std::istream& uclass_file, std::ostream& library_file,
                     std::istream& console_in, std::ostream& console_out,
                     Answers_end& answers, Columns columns);

#endif  // CLUBROLL_CLUBROLL_RUN_H_
