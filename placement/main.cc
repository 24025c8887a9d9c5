// placement: reads "class.dat", asks the class given to each student and
// writes "uclass.dat".
#include "placement_run.h"
#include "program.h"

int main(int argc, char* argv[]) {
  return program_main(os_calls::this_system(), argc, argv, placement_program);
}
