// The mark of a list left part-written: a small file beside the list
// (Data_file::marked_as), made and synced before a run empties the list and
// removed once that run has ended whole, so that a list that a failure, a
// signal or a power cut left part-way is never taken for a whole one. It
// says what it is in words that the operator can read, and records the
// copy that holds the list as it was before that run, by its size, file
// number and time, so that no other file is ever named as that list.
#ifndef FRAME_PART_MARK_H_
#define FRAME_PART_MARK_H_

#include "program_description.h"
#include "system.h"

// The copy that holds a list as it was before the run that marked it.
struct Copy_record {
  bool made = false;  // false: the list held nothing to copy
  Files::File_info copy;
};

// What is at the name of a list's mark.
enum class Mark_found {
  none,        // no file: the list is whole
  mark,        // a mark that a run made: the list is part-written
  not_a_mark,  // a file or a folder that no run made
};

// Looks at the mark of `list`: what is there, and, for a mark, the copy it
// records. A mark whose list holds the very bytes of that copy again (the
// list was brought back from it) marks nothing. Fails when a name cannot be
// looked up, or the mark or the files it names not read.
Status find_mark(Files& files, const Data_file& list, Mark_found& found,
                 Copy_record& copy);

// Makes the mark of `list`, as `program`'s, recording `copy`: written under
// list.kept_while_made, synced, then given its name in one step, so that a
// power cut leaves a whole mark or none. Fails with nothing left under the
// name it was made under.
Status make_mark(Files& files, Process& process, const Data_file& list,
                 const char* program, const Copy_record& copy);

// Removes the mark of `list`, and puts its folder on stable storage.
Status remove_mark(Files& files, const Data_file& list);

// Fails (Status::Found_by_program) where `list` is marked as part-written, or a
// file that no run made stands at its mark's name; done where it is whole.
Status refuse_part_written(Files& files, const Data_file& list);

// Whether the copy of `list` is still the file that `record` describes.
bool copy_is_recorded(Files& files, const Data_file& list,
                      const Copy_record& record);

#endif  // FRAME_PART_MARK_H_
