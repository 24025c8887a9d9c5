// clubroll: reads "uclass.dat", asks who belongs to the library club and
// writes the members to "library.dat".
#include "clubroll_run.h"
#include "program.h"

int main() {
  return run_console_program({"uclass.dat", uclass_read_error},
                             {"library.dat", library_file_error}, run_clubroll);
}
