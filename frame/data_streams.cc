#include "data_streams.h"

#include <initializer_list>

#include "kept_copy.h"

// A device (a terminal, say) is never a data file and needs no comparison.
// When the stream's own identity cannot be told, it might be either file:
// the output's message; when a data file's name cannot be looked up, that
// file's own, the input's first (it is the file opened first) when neither
// name can (a folder that may not be searched).
Overlap overlap_of(System& system, const Os_file& stream,
                   const Program& program) {
  Overlap overlap;
  Files::File_info own;
  if (Status told = stream.describe(own); !told.ok()) {
    overlap.cannot_tell_from = &program.output;
    overlap.cause = told;
    return overlap;
  }
  if (Os_file::is_a_device(own)) return overlap;
  for (const Data_file* data : {&program.input, &program.output}) {
    Files::File_info named;
    if (Status told = system.describe_named(data->name, named); !told.ok()) {
      if (!overlap.cannot_tell_from) {
        overlap.cannot_tell_from = data;
        overlap.cause = told;
      }
    } else if (overlap.file) {
      continue;
    } else if (Os_file::same_identity(own, named)) {
      overlap.file = data;
      overlap.name = data->name;
      overlap.emptied = own.kind == Files::Kind::regular && own.size == 0;
    } else if (const char* kept = kept_name_of(system, own, *data)) {
      overlap.file = data;
      overlap.name = kept;
    }
  }
  return overlap;
}

// Standard error open on a data file, or one that may be, gets nothing.
bool error_stream_is_free(System& system, const Console& console,
                          const Program& program) {
  Overlap error = overlap_of(system, console.error_file(), program);
  return !error.file && !error.cannot_tell_from;
}
