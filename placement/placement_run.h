// The class assignment run: every student of the class list is shown, the
// operator types the class given, and the list goes out with the new classes.
#ifndef PLACEMENT_PLACEMENT_RUN_H_
#define PLACEMENT_PLACEMENT_RUN_H_

#include <istream>
#include <ostream>

// Messages for a file that cannot be opened, read or written; written
// without a line end, and the program ends with status 1.
inline constexpr char class_file_error[] = "error in class.dat";
inline constexpr char uclass_write_error[] = "error in uclass.dat";

// Runs over the open record files: `class_file` ("class.dat") is read,
// `uclass_file` ("uclass.dat") is written; the operator is asked through
// `console_in` and `console_out`. Returns the exit status: 0 at the normal
// end, 1 after reporting a file or a console that could not be read, or a
// file that could not be written.
int run_placement(std::istream& class_file, std::ostream& uclass_file,
                  std::istream& console_in, std::ostream& console_out);

#endif  // PLACEMENT_PLACEMENT_RUN_H_
