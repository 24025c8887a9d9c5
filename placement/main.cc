// placement: reads "class.dat", asks the class given to each student and
// writes "uclass.dat".
#include "command_line.h"
#include "placement_run.h"
#include "program.h"

namespace {

constexpr Program_about about = {
    "placement",
    "Reads the class list class.dat of the current directory, shows each\n"
    "student, asks the class given to the student (3 characters; an empty\n"
    "answer gives an empty class code) and writes the list with the new\n"
    "classes to uclass.dat, which it overwrites.\n",
    "  error in class.dat        class.dat cannot be opened or read, is\n"
    "                            UTF-16 text, or changed while it was read\n"
    "  error in uclass.dat       uclass.dat cannot be created or written,\n"
    "                            is class.dat or the console under another\n"
    "                            name, or another run reads or writes it\n",
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1) return answer_arguments(argc, argv, about);
  return run_console_program({"class.dat", class_file_error},
                             {"uclass.dat", uclass_write_error}, run_placement);
}
