// clubroll: reads "uclass.dat", asks who belongs to the library club and
// writes the members to "library.dat".
#include "clubroll_run.h"
#include "command_line.h"
#include "program.h"

namespace {

constexpr Program_about about = {
    "clubroll",
    "usage: clubroll [--help | --version]\n"
    "\n"
    "Reads the class list uclass.dat of the current directory, shows each\n"
    "student and asks whether the student belongs to the library club (y or\n"
    "Y enrols; anything else does not); for each member it asks the position\n"
    "and the date of joining, and writes one line per member to library.dat,\n"
    "which it overwrites. At the end it shows how many lines it wrote.\n"
    "\n"
    "Answers come from standard input, one line each. When they run out,\n"
    "every student left is not enrolled. To end the input at a terminal\n"
    "press Ctrl+D (Ctrl+Z, then Enter, on Windows). After a normal end the\n"
    "program waits for a key.\n"
    "\n"
    "Messages (shown without a line end), each with exit status 1:\n"
    "  error in uclass.dat       uclass.dat cannot be opened or read\n"
    "  error in librarydat       library.dat cannot be created or written,\n"
    "                            is uclass.dat or the console under another\n"
    "                            name, or another run is writing it\n"
    "  error in standard input   the answers cannot be read\n"
    "\n"
    "Exit status: 0 after a normal end; 1 after a message above, or when the\n"
    "console could not be written; 2 for a wrong argument.\n",
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1) return answer_arguments(argc, argv, about);
  return run_console_program({"uclass.dat", uclass_read_error},
                             {"library.dat", library_file_error}, run_clubroll);
}
