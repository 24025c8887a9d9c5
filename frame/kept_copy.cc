#include "kept_copy.h"

#include <cerrno>
#include <new>

namespace {

// Memory that runs out while the copy is made is a copy that could not be
// made, not a failure of the run.
Status copy_into_kept(Output_file& file, const Data_file& output) {
  try {
    return file.keep_copy(output.name, output.kept_while_made, output.kept_as);
  } catch (const std::bad_alloc&) {
    return Status::failed(ENOMEM);
  }
}

}  // namespace

bool copy_is_kept(Files& files, const Data_file& output) {
  Files::File_info kept;
  return output.kept_as && files.describe_named(output.kept_as, kept).ok() &&
         kept.kind != Files::Kind::none;
}

// A copy that cannot be told to be there or not is taken as there: no
// first copy replaces it.
Status keep_first_copy(Files& files, Process& process, Output_file& file,
                       const Data_file& output) {
  Files::File_info kept;
  if (!output.kept_as || !file.held_data() ||
      !files.describe_named(output.kept_as, kept).ok() ||
      kept.kind != Files::Kind::none) {
    return Status::done();
  }
  Status copied = copy_into_kept(file, output);
  const int error = process.runtime_error_of(copied);
  if (error == ENOSPC || error == EFBIG) {
    return Status::found(Status::no_room_for_copy);
  }
  return copied;
}

Status keep_whole_output(Output_file& file, const Data_file& output) {
  if (!output.kept_as) return Status::done();
  return copy_into_kept(file, output);
}
