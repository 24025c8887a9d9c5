// What a run keeps of its output before it empties it, so that the list it
// found is never lost: the copy of the output as it was before the run,
// beside it under a name of its own (Data_file::kept_as), and the mark
// that says the output is part-written until the run ends whole
// (part_mark.h). A run that finds its output marked makes no copy: the
// copy already holds the list from before the run that was cut short,
// however often the program is started again.
#ifndef FRAME_KEPT_COPY_H_
#define FRAME_KEPT_COPY_H_

#include "os_file.h"
#include "part_mark.h"
#include "program_description.h"
#include "system.h"

// What a run kept before it emptied its output.
struct Kept_before {
  Copy_record copy;          // the copy that holds the output as it was before
  bool marked_here = false;  // this run made the mark
};

// Which of the steps before the emptying failed.
enum class Keep_step { copy, mark };

// The name kept beside `data` (its copy, its mark, or the name they are
// made under) that leads to the file described as `own`; nullptr for none.
const char* kept_name_of(Files& files, const Files::File_info& own,
                         const Data_file& data);

// Fails (Status::Found_by_program) when the output `file` is one of the names
// kept beside `output`, under another name: its copy, its mark, or the name
// they are made under.
Status none_of_its_own_names(Files& files, const Output_file& file,
                             const Data_file& output);

// Before the output `file` (locked) is emptied, where it is a regular
// file: where no mark is found,
// keeps what it holds, if anything, as the copy, then makes the mark,
// recording that copy; where a mark is found, takes the copy it records.
// Fails, with the step in `failed`, when the copy or the mark cannot be
// made, or the mark's name holds something that no run made: the output
// must then not be emptied.
Status keep_before_emptying(Files& files, Process& process, Output_file& file,
                            const Program& program, Kept_before& kept,
                            Keep_step& failed);

// After a failure before the emptying: the output is as it was, and the
// mark that this run made goes again.
void withdraw_mark(Files& files, const Data_file& output,
                   const Kept_before& kept);

#endif  // FRAME_KEPT_COPY_H_
