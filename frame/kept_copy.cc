#include "kept_copy.h"

#include <cerrno>
#include <new>

namespace {

// Memory that runs out while the copy is made is a copy that could not be
// made.
Status copy_into_kept(Output_file& file, const Data_file& output) {
  try {
    return file.keep_copy(output.name, output.kept_while_made, output.kept_as);
  } catch (const std::bad_alloc&) {
    return Status::failed(ENOMEM);
  }
}

// The copy, made where the output holds any byte, and recorded as the
// system tells it under its name.
Status keep_copy(Files& files, Output_file& file, const Data_file& output,
                 Copy_record& copy) {
  copy = Copy_record{};
  if (!file.holds_bytes()) return Status::done();
  if (Status copied = copy_into_kept(file, output); !copied.ok()) {
    return copied;
  }
  if (Status told = files.describe_named(output.kept_as, copy.copy);
      !told.ok()) {
    return told;
  }
  copy.made = true;
  return Status::done();
}

}  // namespace

// A name that cannot be looked up leads to no file that is open.
const char* kept_name_of(Files& files, const Files::File_info& own,
                         const Data_file& data) {
  for (const char* name :
       {data.kept_as, data.kept_while_made, data.marked_as}) {
    Files::File_info named;
    if (name && files.describe_named(name, named).ok() &&
        Os_file::same_identity(own, named)) {
      return name;
    }
  }
  return nullptr;
}

Status none_of_its_own_names(Files& files, const Output_file& file,
                             const Data_file& output) {
  Files::File_info own;
  if (Status told = file.describe(own); !told.ok()) return told;
  const char* name = kept_name_of(files, own, output);
  if (!name) return Status::done();
  return Status::found(name == output.kept_as     ? Status::same_as_copy
                       : name == output.marked_as ? Status::same_as_mark
                                                  : Status::same_as_made);
}

Status keep_before_emptying(Files& files, Process& process, Output_file& file,
                            const Program& program, Kept_before& kept,
                            Keep_step& failed) {
  const Data_file& output = program.output;
  kept = Kept_before{};
  failed = Keep_step::mark;
  // A program that keeps nothing beside its output, and an output that is
  // no file on a disk (a device), which is never emptied.
  Files::File_info own;
  if (!output.kept_as || !output.kept_while_made || !output.marked_as ||
      !file.describe(own).ok() || own.kind != Files::Kind::regular) {
    return Status::done();
  }
  Mark_found found = Mark_found::none;
  if (Status looked = find_mark(files, output, found, kept.copy);
      !looked.ok()) {
    return looked;
  }
  if (found == Mark_found::not_a_mark) {
    return Status::found(Status::not_a_mark);
  }
  if (found == Mark_found::mark) return Status::done();
  failed = Keep_step::copy;
  if (Status copied = keep_copy(files, file, output, kept.copy); !copied.ok()) {
    return copied;
  }
  failed = Keep_step::mark;
  if (Status marked =
          make_mark(files, process, output, program.name, kept.copy);
      !marked.ok()) {
    return marked;
  }
  kept.marked_here = true;
  return Status::done();
}

void withdraw_mark(Files& files, const Data_file& output,
                   const Kept_before& kept) {
  if (kept.marked_here) remove_mark(files, output);
}
