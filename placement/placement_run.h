// The class assignment program: every student of the class list is shown,
// the operator types the class given, and the list goes out with the new
// classes.
#ifndef PLACEMENT_PLACEMENT_RUN_H_
#define PLACEMENT_PLACEMENT_RUN_H_

#include <istream>
#include <ostream>

#include "program_description.h"

// Runs over the open record files: `class_file` ("class.dat") is read,
// `uclass_file` ("uclass.dat") is written; the operator is asked through
// `console_in` and `console_out`. Returns how the run ended: at the end of
// the list, or at a file or a console that could not be read, or a file
// that could not be written; `answers` tells after which student the
// answers ended, where they did before the list.
Run_end run_placement(std::istream& class_file, std::ostream& uclass_file,
                      std::istream& console_in, std::ostream& console_out,
                      Answers_end& answers, Columns columns);

#endif  // PLACEMENT_PLACEMENT_RUN_H_
