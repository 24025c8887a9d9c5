/*
 * Constant data that ties the input and output files, their error texts and the help text to
 * run_placement, and that main hands to program_main to be run.
 */
#include "placement_program.h"

#include "placement_run.h"
#include "updated_list.h"

// Initialized by position, so entries must stay in the order of Program's members; adjacent
// literals join into one string.
const Program placement_program = {
    "placement",
    "Reads the class list class.dat of the current directory, shows each\n"
    "student, asks the class given to the student (3 characters; an empty\n"
    "answer gives an empty class code) and writes the list with the new\n"
    "classes to uclass.dat, which it overwrites.\n",
    {{"class.dat", "error in class.dat",
      "class.dat cannot be opened or read, is\n"
      "UTF-16 text, or changed while it was read\n"},
     "start placement in the folder that holds it"},
    {{updated_list_name, updated_list_message,
      "uclass.dat cannot be created or written,\n"
      "is class.dat or the console under another\n"
      "name, or another run reads or writes it\n"},
     nullptr,
     updated_list_copy,
     updated_list_made,
     updated_list_mark},
    run_placement,
    "given an empty class",
};
