// The students that the tests share: two record lines of a class list, as
// "class.dat" holds them, and the same two once placed in 11B and 11C, as
// "uclass.dat" then holds them. Each without its line end.
#ifndef TESTING_SAMPLE_STUDENTS_H_
#define TESTING_SAMPLE_STUDENTS_H_

#include <string>

namespace sample_students {

inline const std::string ann = "S042Ann Smith           F10A";
inline const std::string bob = "S043Bob Jones           M10B";
inline const std::string placed_ann = "S042Ann Smith           F11B";
inline const std::string placed_bob = "S043Bob Jones           M11C";

}  // namespace sample_students

#endif  // TESTING_SAMPLE_STUDENTS_H_
