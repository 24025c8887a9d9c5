// clubroll: reads "uclass.dat", asks who belongs to the library club and
// writes the members to "library.dat".
#include "clubroll_program.h"
#include "program_frame.h"

int main(int argc, char* argv[]) {
  return program_main(this_system(), argc, argv, clubroll_program);
}
