// The enrolment run: every student of the updated class list is shown, the
// operator says who belongs to the library club, with position and date of
// joining, and each member goes out as one member line.
#ifndef CLUBROLL_CLUBROLL_RUN_H_
#define CLUBROLL_CLUBROLL_RUN_H_

#include <istream>
#include <ostream>

// Messages for a file that cannot be opened, read or written; written
// without a line end, and the program ends with status 1. Scripts match them
// as they stand, the missing dot included.
inline constexpr char uclass_read_error[] = "error in uclass.dat";
inline constexpr char library_file_error[] = "error in librarydat";

// Runs over the open files: `uclass_file` ("uclass.dat") is read,
// `library_file` ("library.dat") is written; the operator is asked through
// `console_in` and `console_out`. Ends with the count of member lines created.
// Returns the exit status: 0 at the normal end, 1 after reporting a file or a
// console that could not be read, or a file that could not be written.
int run_clubroll(std::istream& uclass_file, std::ostream& library_file,
                 std::istream& console_in, std::ostream& console_out);

#endif  // CLUBROLL_CLUBROLL_RUN_H_
