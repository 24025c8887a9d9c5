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

bool is_no_room(const Status& cause, int error) {
  return kind_of(error) == Kind::no_room ||
         is_finding(cause, Status::no_progress);
}

Cause_line::Cause_line(const Program& program, Failed_part part,
                       const Run_stream& file, const Status& cause, int error,
                       const Failure_setting& setting) {
  add(program.name);
  add(": ");
  switch (part) {
    case Failed_part::input:
      tell_input(program, program.input, cause, error, setting);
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
      tell_screen_cause(error);
      add("): the files are right; look at ");
      add(program.output.name);
      add(" to see them");
      return;
    case Failed_part::copy:
      tell_copy(program, file, cause, error);
      break;
    case Failed_part::mark:
      tell_mark(program, program.output, cause, error);
      break;
    case Failed_part::unmark:
      tell_unmark(program.output, cause, error);
      return;
  }
  if (again_) tell_again(program);
}

Cause_line::Cause_line(const Program& program, Note note,
                       const Answers_end& answers, bool copy_holds) {
  const Data_file& output = program.output;
  add(program.name);
  add(": ");
  if (note == Note::answers_ended) {
    if (answers.after_student > 0) {
      add("the answers ended after student ");
      add_number(answers.after_student);
      add(": the students after it were ");
    } else {
      add("the answers ended before the first student: all the students"
          " were ");
    }
    add(program.unanswered);
    if (!copy_holds) return;
    add("; ");
  }
  add(output.kept_as);
  add(" holds ");
  add(output.name);
  add(" as it was before this run");
  if (note == Note::answers_ended) return;
  add(": copy ");
  add(output.kept_as);
  add(" to ");
  add(output.name);
  add(" to have it back");
}

Cause_line::Cause_line(const Program& program, const Left_in_output& left) {
  const Data_file& output = program.output;
  add(program.name);
  add(": ");
  add(output.name);
  if (left.answers.asked == 0) {
    add(" holds none of this run's answers");
  } else {
    add(left.output_failed ? " holds some of this run's answers, up to student "
                           : " holds this run's answers up to student ");
    add_number(left.answers.asked);
    if (left.output_failed) add(" at the most");
  }
  add("; ");
  add(output.kept_as);
  add(" holds the list as it was before this run: to have that back, ");
  if (left.room_first) add("make room on the disk, then ");
  add("copy ");
  add(output.kept_as);
  add(" to ");
  add(output.name);
}

Cause_line::Cause_line(const Program& program, const Data_file& list,
                       bool copy_holds) {
  add(program.name);
  add(": the shell emptied ");
  add(list.name);
  add(" before ");
  add(program.name);
  add(" started");
  if (!copy_holds) {
    add(", and no copy of it is kept");
    return;
  }
  add("; ");
  add(list.kept_as);
  add(" holds the list as it was before the last run of ");
  add(list.written_by ? list.written_by : program.name);
  add(": copy ");
  add(list.kept_as);
  add(" to ");
  add(list.name);
  add(" to have it back");
}

// Cut short, if need be, where the buffer ends: the line is told whole or
// as far as it fits, never beyond.
void Cause_line::add_number(long long number) {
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
                            const Status& cause, int error,
                            const Failure_setting& setting) {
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
  if (is_finding(cause, Status::mixed_text)) {
    add(file.name);
    add(" holds letters saved as UTF-8 and bytes that are not (line ");
    add_number(static_cast<long long>(cause.moved));
    add("): save it again, as UTF-8 or as ANSI");
    return;
  }
  if (is_finding(cause, Status::part_written) ||
      is_finding(cause, Status::part_written_alone)) {
    add(file.name);
    add(" is part-written (");
    add(file.marked_as);
    add(" marks it): a run of ");
    add(file.written_by);
    add(" that wrote it did not end whole. Run ");
    add(file.written_by);
    add(" again to its end");
    if (is_finding(cause, Status::part_written)) {
      add(", or copy ");
      add(file.kept_as);
      add(", the list as it was before that run, to ");
      add(file.name);
    }
    again_ = false;
    return;
  }
  if (is_finding(cause, Status::not_a_mark)) {
    tell_mark(program, file, cause, error);
    return;
  }
  switch (kind_of(error)) {
    case Kind::missing:
      tell_missing(program, file, setting);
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

// A list saved with ".txt" after its name is named; a program on a console
// of its own was started in its own folder, where the list goes.
void Cause_line::tell_missing(const Program& program, const Data_file& file,
                              const Failure_setting& setting) {
  add("there is no ");
  add(file.name);
  add(" in this folder");
  if (setting.saved_as) {
    add(", only ");
    add(setting.saved_as);
    add(": rename ");
    add(setting.saved_as);
    add(" to ");
    add(file.name);
    return;
  }
  add(": ");
  again_ = false;
  if (!setting.own_console) {
    add(file.when_missing ? file.when_missing : "check its name");
    return;
  }
  if (file.written_by) {
    add("run ");
    add(file.written_by);
    add(" first, in the folder that holds ");
    add(program.name);
    return;
  }
  add("put ");
  add(file.name);
  add(" in the folder that holds ");
  add(program.name);
  add(", then start ");
  add(program.name);
  add(" again");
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
  const struct {
    Status::Finding finding;
    const char* name;
  } own_names[] = {{Status::same_as_copy, file.kept_as},
                   {Status::same_as_made, file.kept_while_made},
                   {Status::same_as_mark, file.marked_as}};
  for (const auto& own : own_names) {
    if (!is_finding(cause, own.finding)) continue;
    add(file.name);
    add(" is ");
    add(own.name);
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

// The copy could not be made, and the output was left as it was.
// `in_the_way` is the output, or the folder at one of the copy's names.
void Cause_line::tell_copy(const Program& program, const Run_stream& in_the_way,
                           const Status& cause, int error) {
  const Data_file& output = program.output;
  add(output.name);
  add(" is left as it was, for it could not be copied to ");
  add(output.kept_as);
  add(" first (");
  tell_short_cause(cause, error);
  add("): ");
  if (kind_of(error) == Kind::no_permission) {
    add("ask for leave to read ");
    add(output.name);
    add(" and to write in this folder, or work in a folder of your own");
    return;
  }
  tell_what_to_do(cause, error, in_the_way.name, output.kept_as);
}

// The mark of `list` is no mark, or the output's could not be made or
// looked at, and the output was left as it was.
void Cause_line::tell_mark(const Program& program, const Data_file& list,
                           const Status& cause, int error) {
  if (is_finding(cause, Status::not_a_mark)) {
    add(list.marked_as);
    add(", which marks a part-written ");
    add(list.name);
    add(", is no mark that a run made: remove it");
    return;
  }
  add(program.output.name);
  add(" is left as it was, for its mark ");
  add(list.marked_as);
  add(" could not be made (");
  tell_short_cause(cause, error);
  add("): ");
  tell_what_to_do(cause, error, list.marked_as, list.marked_as);
}

// The run ended whole, but its output's mark stays.
void Cause_line::tell_unmark(const Data_file& output, const Status& cause,
                             int error) {
  add(output.name);
  add(" is whole, but its mark ");
  add(output.marked_as);
  add(" could not be removed (");
  tell_short_cause(cause, error);
  add("): remove ");
  add(output.marked_as);
  add(" yourself");
}

// The next step where a file beside the output could not be made.
void Cause_line::tell_what_to_do(const Status& cause, int error,
                                 const char* in_the_way,
                                 const char* to_remove) {
  switch (kind_of(error)) {
    case Kind::no_room:
      add("make room on the disk");
      return;
    case Kind::no_permission:
      add("ask for leave to write in this folder, or work in a folder of"
          " your own");
      return;
    case Kind::folder:
      add("rename the folder ");
      add(in_the_way);
      add(" or move it away");
      return;
    case Kind::in_use:
      add("close it in the other program");
      return;
    case Kind::read_only:
      add("copy the lists to a disk that may be written");
      return;
    case Kind::io_error:
      add("copy the lists to a sound disk");
      return;
    case Kind::no_memory:
      add("close other programs");
      return;
    default:
      if (is_finding(cause, Status::changed)) {
        add("close that program");
        return;
      }
      add("remove what is named ");
      add(to_remove);
      add(", or work in a folder of your own");
      return;
  }
}

// Standard output is told of in words alone: its number says nothing to
// the operator.
void Cause_line::tell_screen_cause(int error) {
  if (error == EPIPE) {
    add("the program reading it has ended");
  } else if (error == EBADF) {
    add("it is closed");
  } else if (kind_of(error) == Kind::no_room) {
    add("the device is full");
  } else if (kind_of(error) == Kind::io_error) {
    add("an I/O error");
  } else {
    add("the device refused it");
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
