// placement: reads "class.dat", asks the class given to each student and
// writes "uclass.dat".
#include "placement_run.h"
#include "program.h"

int main() {
  return run_console_program({"class.dat", class_file_error},
                             {"uclass.dat", uclass_write_error}, run_placement);
}
