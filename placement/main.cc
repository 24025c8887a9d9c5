// placement: reads "class.dat", asks the class given to each student and
// writes "uclass.dat".
#include "command_line.h"
#include "placement_run.h"
#include "program.h"

namespace {

constexpr Program_about about = {
    "placement",
    "usage: placement [--help | --version]\n"
    "\n"
    "Reads the class list class.dat of the current directory, shows each\n"
    "student, asks the class given to the student (3 characters) and writes\n"
    "the list with the new classes to uclass.dat, which it overwrites.\n"
    "\n"
    "Answers come from standard input, one line each. When they run out,\n"
    "every student left gets an empty class code. To end the input at a\n"
    "terminal press Ctrl+D (Ctrl+Z, then Enter, on Windows). After a normal\n"
    "end the program waits for a key.\n"
    "\n"
    "Messages (shown without a line end), each with exit status 1:\n"
    "  error in class.dat        class.dat cannot be opened or read\n"
    "  error in uclass.dat       uclass.dat cannot be created or written,\n"
    "                            is class.dat or the console under another\n"
    "                            name, or another run is writing it\n"
    "  error in standard input   the answers cannot be read\n"
    "\n"
    "Exit status: 0 after a normal end; 1 after a message above, or when the\n"
    "console could not be written; 2 for a wrong argument.\n",
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1) return answer_arguments(argc, argv, about);
  return run_console_program({"class.dat", class_file_error},
                             {"uclass.dat", uclass_write_error}, run_placement);
}
