// Which of the run's data files a standard stream is open on, if any: the
// console written into a data file would corrupt it, so the frame looks
// before anything is shown or opened.
#ifndef FRAME_DATA_STREAMS_H_
#define FRAME_DATA_STREAMS_H_

#include "console.h"
#include "os_file.h"
#include "program_description.h"
#include "system.h"

// Which data file of the run a standard stream is open on, if any, under
// which of its names, and the data file whose message is due when that
// cannot be told.
struct Overlap {
  const Data_file* file = nullptr;
  const char* name = nullptr;
  const Data_file* cannot_tell_from = nullptr;
  Status cause;  // why it could not be told
  // The data file under its own name, empty: a shell's redirection empties
  // a file before the program starts.
  bool emptied = false;
};

// Which data file of `program` the standard stream `stream` is open on.
Overlap overlap_of(System& system, const Os_file& stream,
                   const Program& program);

// Whether standard error may be written: it is none of the data files, and
// can be told apart from them.
bool error_stream_is_free(System& system, const Console& console,
                          const Program& program);

#endif  // FRAME_DATA_STREAMS_H_
