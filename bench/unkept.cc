// placement or clubroll, as the first argument names it, run as it is but
// for what it keeps beside its output (the copy and the mark): what the
// benchmark weighs the programs against, to show what keeping costs.
#include <cstring>

#include "clubroll_program.h"
#include "placement_program.h"
#include "program_frame.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  Program program = std::strcmp(argv[1], "clubroll") == 0 ? clubroll_program
                                                          : placement_program;
  program.output.kept_as = nullptr;
  program.output.kept_while_made = nullptr;
  program.output.marked_as = nullptr;
  return program_main(this_system(), argc - 1, argv + 1, program);
}
