// The program that a scenario's run names, for the tests that play the
// scenarios in memory.
#ifndef TESTS_PROGRAM_NAMED_H_
#define TESTS_PROGRAM_NAMED_H_

#include <string>

#include "clubroll_program.h"
#include "placement_program.h"

// placement or clubroll by its name; nullptr for any other.
inline const Program* program_named(const std::string& name) {
  if (name == placement_program.name) return &placement_program;
  if (name == clubroll_program.name) return &clubroll_program;
  return nullptr;
}

#endif  // TESTS_PROGRAM_NAMED_H_
