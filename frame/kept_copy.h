// The copy of an output's last whole contents, kept beside it under a name
// of its own (Data_file::kept_as): made at the end of every run that ends
// whole, and at the start of a run that finds none yet, before the output
// is emptied. So a run cut short, however often, loses nothing that a
// whole run wrote: the copy still holds it.
#ifndef FRAME_KEPT_COPY_H_
#define FRAME_KEPT_COPY_H_

#include "os_file.h"
#include "program_description.h"
#include "system.h"

// Whether `output` has a copy kept.
bool copy_is_kept(Files& files, const Data_file& output);

// Before the output `file` is emptied: keeps what it holds as the copy
// where no copy is kept yet. Done when there was nothing to keep; a
// failure of the disk's room (as `process` reads its cause) is
// Status::no_room_for_copy.
Status keep_first_copy(Files& files, Process& process, Output_file& file,
                       const Data_file& output);

// After a whole run, with the output `file` synced: makes it the copy.
Status keep_whole_output(Output_file& file, const Data_file& output);

#endif  // FRAME_KEPT_COPY_H_
