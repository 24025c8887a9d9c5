#include "cause_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The few causes that the operator is told apart, from the runtime's
// number.
enum class Kind {
  unnamed,
  missing,
  folder,
  no_permission,
  read_only,
  in_use,
  no_room,
  io_error,
  no_memory,
  bad_name,
};

Kind kind_of(int error) {
  switch (error) {
    case ENOENT:
      return Kind::missing;
    case EISDIR:
      return Kind::folder;
    case EACCES:
    case EPERM:
      return Kind::no_permission;
    case EROFS:
      return Kind::read_only;
    case EBUSY:
      return Kind::in_use;
    case ENOSPC:
    case EFBIG:
      return Kind::no_room;
    case EIO:
      return Kind::io_error;
    case ENOMEM:
      return Kind::no_memory;
    case ELOOP:
    case ENAMETOOLONG:
    case ENOTDIR:
      return Kind::bad_name;
    default:
      return Kind::unnamed;
  }
}

bool is_finding(const Status& cause, Status::Finding finding) {
  return cause.origin == Status::Origin::found && cause.error == finding;
}

}  // namespace

Cause_line::Cause_line(const Program& program, Failed_part part,
                       const Run_stream& file, const Status& cause, int error) {
  add(program.name);
  add(": ");
  switch (part) {
    case Failed_part::input:
      tell_input(program, program.input, cause, error);
      break;
    case Failed_part::output:
      tell_output(program, program.output, cause, error);
      break;
    case Failed_part::answers:
      tell_answers(program, cause, error);
      break;
    case Failed_part::screen_a_file:
      tell_screen_a_file(file, cause);
      break;
    case Failed_part::screen:
      add("what it showed could not all be written to standard output (");
      tell_screen_cause(cause, error);
      add("): the files are right; look at ");
      add(program.output.name);
      add(" to see them");
      return;
  }
  if (again_) tell_again(program);
}

Cause_line::Cause_line(const Program& program, Copy_note note,
                       const Status& cause, int error) {
  const Data_file& output = program.output;
  add(program.name);
  add(": ");
  switch (note) {
    case Copy_note::not_kept_before_emptied:
      add(output.name);
      add(" could not be copied to ");
      add(output.kept_as);
      add(" before it was emptied (");
      tell_short_cause(cause, error);
      add(")");
      return;
    case Copy_note::not_kept_after_whole_run:
      add(output.kept_as);
      add(" could not be made from the whole ");
      add(output.name);
      add(" (");
      tell_short_cause(cause, error);
      add("): ");
      add(output.name);
      add(" is right; copy it yourself to keep it");
      return;
    case Copy_note::kept_after_failure:
      add("the last whole ");
      add(output.name);
      add(" is kept in ");
      add(output.kept_as);
      add(": copy ");
      add(output.kept_as);
      add(" to ");
      add(output.name);
      add(" to have it back");
      return;
  }
}

// Cut short, if need be, where the buffer ends: the line is told whole or
// as far as it fits, never beyond.
void Cause_line::add_number(int number) {
  char digits[16];
  std::size_t at = sizeof digits;
  digits[--at] = '\0';
  unsigned long long left = number < 0
                                ? 0ULL - static_cast<unsigned long long>(number)
                                : static_cast<unsigned long long>(number);
  do {
    digits[--at] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left > 0);
  if (number < 0) digits[--at] = '-';
  add(digits + at);
}

void Cause_line::tell_input(const Program& program, const Data_file& file,
                            const Status& cause, int error) {
  if (cause.code == Status::Code::held) {
    add(file.name);
    add(" is being written by another run: wait for it to end");
    return;
  }
  if (is_finding(cause, Status::changed)) {
    add(file.name);
    add(" was changed by another program while ");
    add(program.name);
    add(" read it: close that program");
    return;
  }
  if (is_finding(cause, Status::utf16_text)) {
    add(file.name);
    add(" is saved as UTF-16 (\"Unicode\"): save it as ANSI or UTF-8 text");
    return;
  }
  switch (kind_of(error)) {
    case Kind::missing:
      add("there is no ");
      add(file.name);
      add(" in this folder: ");
      add(file.when_missing ? file.when_missing : "check its name");
      again_ = false;
      return;
    case Kind::folder:
      add(file.name);
      add(" is a folder, not a list: ");
      add(file.when_missing ? file.when_missing : "check its name");
      again_ = false;
      return;
    case Kind::no_permission:
      add(file.name);
      add(" may not be read (no permission): ask for leave to read it");
      return;
    case Kind::in_use:
      add(file.name);
      add(" is in use by another program: close it there");
      return;
    case Kind::io_error:
      add(file.name);
      add(" cannot be read, the disk failed (an I/O error): copy the lists"
          " to a sound disk");
      return;
    case Kind::no_memory:
      add("there is not enough memory to read ");
      add(file.name);
      add(": close other programs");
      return;
    case Kind::bad_name:
      add("the name ");
      add(file.name);
      add(" cannot be followed (a loop of links, or a folder that may not be"
          " searched): start ");
      add(program.name);
      add(" in the folder of the list");
      again_ = false;
      return;
    default:
      add(file.name);
      add(" cannot be read (");
      tell_cause_unnamed(cause, error);
      add("): check the disk");
      return;
  }
}

void Cause_line::tell_output(const Program& program, const Data_file& file,
                             const Status& cause, int error) {
  if (cause.code == Status::Code::held) {
    add(file.name);
    add(" is in use by another run: wait for it to end");
    return;
  }
  if (is_finding(cause, Status::same_as_input)) {
    add(file.name);
    add(" is ");
    add(program.input.name);
    add(" under another name: remove what is named ");
    add(file.name);
    return;
  }
  if (is_finding(cause, Status::same_as_answers)) {
    add(file.name);
    add(" is where the answers come from: give the answers from another"
        " file");
    return;
  }
  if (is_finding(cause, Status::no_room_for_copy)) {
    add("there is no room on the disk for ");
    add(file.kept_as);
    add(", the copy of ");
    add(file.name);
    add(" kept before it is emptied: make room on the disk");
    return;
  }
  if (is_finding(cause, Status::no_progress)) error = ENOSPC;
  switch (kind_of(error)) {
    case Kind::missing:
      add(file.name);
      add(" cannot be made: its name leads to a folder that is not there:"
          " remove what is named ");
      add(file.name);
      return;
    case Kind::folder:
      add(file.name);
      add(" is a folder: rename it or move it away");
      return;
    case Kind::no_permission:
      add(file.name);
      add(" may not be written here (no permission): ask for leave to"
          " write it, or work in a folder of your own");
      return;
    case Kind::read_only:
      add(file.name);
      add(" cannot be written, the disk is read-only: copy the lists to a"
          " disk that may be written");
      return;
    case Kind::in_use:
      add(file.name);
      add(" is in use by another program: close it there");
      return;
    case Kind::no_room:
      add(file.name);
      add(" cannot be written, the disk is full (or the file too large for"
          " it): make room on the disk");
      return;
    case Kind::io_error:
      add(file.name);
      add(" cannot be written, the disk failed (an I/O error): copy the"
          " lists to a sound disk");
      return;
    case Kind::no_memory:
      add("there is not enough memory to write ");
      add(file.name);
      add(": close other programs");
      return;
    case Kind::bad_name:
      add("the name ");
      add(file.name);
      add(" cannot be followed (a loop of links, or a folder that may not be"
          " searched): remove what is named ");
      add(file.name);
      return;
    default:
      add(file.name);
      add(" cannot be written (");
      tell_cause_unnamed(cause, error);
      add("): check the disk");
      return;
  }
}

void Cause_line::tell_answers(const Program& program, const Status& cause,
                              int error) {
  if (is_finding(cause, Status::no_answers)) {
    add("standard input can give no answers (it is closed, a folder, or"
        " open for writing only): start ");
    add(program.name);
    add(" from a console window, or give it a file of answers");
    again_ = false;
    return;
  }
  switch (kind_of(error)) {
    case Kind::io_error:
      add("the answers cannot be read, the device failed (an I/O error):"
          " type them at a console window, or give a sound file of them");
      return;
    case Kind::no_memory:
      add("there is not enough memory to read an answer: close other"
          " programs");
      return;
    default:
      add("the answers cannot be read (");
      tell_cause_unnamed(cause, error);
      add("): type them at a console window, or give a file of them");
      return;
  }
}

// Written into a data file, the dialogue would corrupt it.
void Cause_line::tell_screen_a_file(const Run_stream& file,
                                    const Status& cause) {
  if (cause.ok()) {
    add("standard output is ");
    add(file.name);
  } else {
    add("standard output cannot be told apart from ");
    add(file.name);
    add(" (");
    tell_cause_unnamed(cause, 0);
    add(")");
  }
  add(": send it to the screen or to another file");
}

void Cause_line::tell_screen_cause(const Status& cause, int error) {
  if (error == EPIPE) {
    add("the program reading it has ended");
  } else if (kind_of(error) == Kind::no_room) {
    add("the device is full");
  } else if (kind_of(error) == Kind::io_error) {
    add("an I/O error");
  } else {
    tell_cause_unnamed(cause, error);
  }
}

void Cause_line::tell_short_cause(const Status& cause, int error) {
  switch (kind_of(error)) {
    case Kind::no_permission:
      add("no permission");
      return;
    case Kind::read_only:
      add("the disk is read-only");
      return;
    case Kind::in_use:
      add("in use by another program");
      return;
    case Kind::no_room:
      add("the disk is full");
      return;
    case Kind::io_error:
      add("the disk failed");
      return;
    case Kind::no_memory:
      add("not enough memory");
      return;
    case Kind::folder:
      add("a folder is in the way");
      return;
    default:
      if (is_finding(cause, Status::changed)) {
        add("another program changed it");
      } else {
        tell_cause_unnamed(cause, error);
      }
      return;
  }
}

void Cause_line::tell_cause_unnamed(const Status& cause, int error) {
  if (error != 0) {
    add("error ");
    add_number(error);
  } else if (cause.origin == Status::Origin::system) {
    add("system error ");
    add_number(cause.error);
  } else {
    add("no cause given");
  }
}

void Cause_line::tell_again(const Program& program) {
  add(", then start ");
  add(program.name);
  add(" again");
}
