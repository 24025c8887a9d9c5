// clubroll: reads "uclass.dat", asks who belongs to the library club and
// writes the members to "library.dat".
#include "clubroll_run.h"
#include "command_line.h"
#include "program.h"

namespace {

constexpr Program_about about = {
    "clubroll",
    "Reads the class list uclass.dat of the current directory, shows each\n"
    "student and asks whether the student belongs to the library club (y or\n"
    "Y enrols; anything else, an empty answer too, does not); for each\n"
    "member it asks the position and the date of joining, and writes one\n"
    "line per member to library.dat, which it overwrites. At the end it\n"
    "shows how many lines it wrote.\n",
    "  error in uclass.dat       uclass.dat cannot be opened or read, is\n"
    "                            UTF-16 text, a placement is writing it,\n"
    "                            or it changed while it was read\n"
    "  error in librarydat       library.dat cannot be created or written,\n"
    "                            is uclass.dat or the console under another\n"
    "                            name, or another run is writing it\n",
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1) return answer_arguments(argc, argv, about);
  return run_console_program({"uclass.dat", uclass_read_error},
                             {"library.dat", library_file_error}, run_clubroll);
}
