/*
 * Binds the enrolment run to its data as one constant table: the names and messages of the list
 * read and the list written, the help text and the function to call.
 */
#include "clubroll_program.h"

#include "clubroll_run.h"
#include "updated_list.h"

// Initialisers match members by position, so a new entry must stand where Program declares it.
// bench/unkept.cc takes a copy and nulls the output's three last names there.
const Program clubroll_program = {
    "clubroll",
    "Reads the class list uclass.dat of the current directory, shows each\n"
    "student and asks whether the student belongs to the library club (y or\n"
    "Y enrols; anything else, an empty answer too, does not); for each\n"
    "member it asks the position and the date of joining, and writes one\n"
    "line per member to library.dat, which it overwrites. At the end it\n"
    "shows how many lines it wrote.\n",
    {{updated_list_name, updated_list_message,
      "uclass.dat cannot be opened or read, is\n"
      "UTF-16 text, a placement is writing it,\n"
      "or it changed while it was read\n"},
     "run placement first, in this folder",
     updated_list_copy,
     updated_list_made,
     updated_list_mark,
     updated_list_writer},
    {{"library.dat", "error in librarydat",
      "library.dat cannot be created or written,\n"
      "is uclass.dat or the console under another\n"
      "name, or another run is writing it\n"},
     nullptr,
     "library.bak",
     "library.tmp",
     "library.wip"},
    run_clubroll,
    "left out of the club",
};
