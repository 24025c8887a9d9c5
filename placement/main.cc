// placement: reads "class.dat", asks the class given to each student and
// writes "uclass.dat".
#include "placement_program.h"
#include "program_frame.h"

int main(int argc, char* argv[]) {
  return program_main(this_system(), argc, argv, placement_program);
}
