// A member of the library club: a student with the position held in the club
// and the date of joining, and its member line, the format of "library.dat":
//
//   columns 0-27 the record line of the student, 28-37 position,
//   38-45 date of joining
#ifndef CLUBROLL_LIB_MEMBER_H_
#define CLUBROLL_LIB_MEMBER_H_

#include <ostream>
#include <string>

#include "student.h"

struct Lib_member : Student {
  using Student::Student;

  std::string position;
  std::string date_joined;

  // Writes the member line, ends it and flushes the stream.
  void write_member_line(std::ostream& out) const;

  // Turns a-z of the position into A-Z, whatever the locale, and drops a NUL
  // and everything behind it.
  void upcase_position();
};

#endif  // CLUBROLL_LIB_MEMBER_H_
