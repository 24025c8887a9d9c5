/*
 * Turns a failed part, its Status and the runtime's error number into one sentence for the
 * operator. Each constructor first sets up Holes with the program's names, then picks a Says value
 * and sets the holes that its sentence may need, and last calls say() once, which writes into the
 * object's own buffer. The words in Holes are only pointed to, so they must live until say()
 * returns; afterwards nothing but the buffer is read. What the program itself found lies in the
 * Status, the rest is sorted by kind_of(). No step here allocates, for the line may have to tell
 * of memory that ran out.
 */
#include "cause_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The few causes that the operator is told apart, from the runtime's
// number.
enum class Kind {
  // Also the kind of 0, no error at all, so whoever gets it must still look into the Status for a
  // cause.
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

// Several numbers that call for the same advice fold into one kind: EACCES and EPERM both give
// no_permission. A number added here changes the sentences of the input, the output, the answers
// and the files beside the output alike, wherever they tell that kind apart.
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
    // A file too large counts as a full disk, so is_no_room() holds for it too.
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

// Both must match: the number in a Status means something else under each origin, so a system's
// error could equal one of these values by chance.
bool found_by_program(const Status& cause, Status::Found_by_program what) {
  return cause.origin == Status::Origin::program && cause.error == what;
}

// A cause that has no words of its own: its number, if any.
const char* unnamed_words(const Status& cause, int error, long long& number) {
  // The runtime's number goes before the system's. An error of 6 gives "error 6"; an error of 0
  // with system cause 112 gives "system error 112"; with neither, `number` stays as it was and the
  // words say that no cause was given.
  if (error != 0) {
    number = error;
    return cause_words(Cause_words::error_number);
  }
  if (cause.origin == Status::Origin::system) {
    number = cause.error;
    return cause_words(Cause_words::system_number);
  }
  return cause_words(Cause_words::no_cause);
}

// Standard output is told of in words alone: its number says nothing to
// the operator.
const char* screen_words(int error) {
  // These two have no kind of their own in kind_of(), which would make them unnamed, so they are
  // asked for by number first.
  if (error == EPIPE) return cause_words(Cause_words::reader_ended);
  if (error == EBADF) return cause_words(Cause_words::closed);
  if (kind_of(error) == Kind::no_room) {
    return cause_words(Cause_words::device_full);
  }
  if (kind_of(error) == Kind::io_error) {
    return cause_words(Cause_words::device_io_error);
  }
  return cause_words(Cause_words::device_refused);
}

// Why a file beside the output could not be made.
Beside_cause beside_cause_of(const Status& cause, int error) {
  switch (kind_of(error)) {
    case Kind::no_room:
      return Beside_cause::no_room;
    case Kind::no_permission:
      return Beside_cause::no_permission;
    case Kind::folder:
      return Beside_cause::folder;
    case Kind::in_use:
      return Beside_cause::in_use;
    case Kind::read_only:
      return Beside_cause::read_only;
    case Kind::io_error:
      return Beside_cause::disk_failed;
    case Kind::no_memory:
      return Beside_cause::no_memory;
    default:
      // Reached for each kind not listed above, a missing folder or a bad name among them. A
      // change by another program comes with no number of such a kind, so it is looked for only
      // here.
      return found_by_program(cause, Status::changed) ? Beside_cause::changed
                                                      : Beside_cause::other;
  }
}

}  // namespace

bool is_no_room(const Status& cause, int error) {
  // Writing that got no further counts as a full disk even when the runtime gave no number;
  // output_says() treats it in the same way.
  return kind_of(error) == Kind::no_room ||
         found_by_program(cause, Status::no_progress);
}

// These three names are known for each sentence. The other holes stay null until a sentence's
// choice sets them, and a null hole is filled with nothing.
Cause_line::Holes::Holes(const Program& of)
    : program(of.name), input(of.input.name), output(of.output.name) {}

Cause_line::Cause_line(const Program& program, Failed_part part,
                       const Run_stream& file, const Status& cause, int error,
                       const Failure_setting& setting) {
  Holes holes(program);
  // Each part has its own case below, so this value only keeps `says` from being unset if a part
  // were added without one.
  Says says = Says::input_other;
  switch (part) {
    case Failed_part::input:
      says = input_says(program.input, cause, error, setting, holes);
      break;
    case Failed_part::output:
      says = output_says(program.output, cause, error, holes);
      break;
    case Failed_part::answers:
      // The function is static and gets just the two holes it may set, instead of all of them.
      says = answers_says(cause, error, holes.cause, holes.cause_number);
      break;
    case Failed_part::screen_is_a_file:
      // Written into a data file, the dialogue would corrupt it.
      holes.file = file.name;
      says = cause.ok() ? Says::screen_is_a_file : Says::screen_may_be_a_file;
      // The 0 keeps the runtime's number out of the words: a Status that is not the system's gives
      // "no cause given", whatever `error` was passed.
      holes.cause = unnamed_words(cause, 0, holes.cause_number);
      break;
    case Failed_part::screen:
      says = Says::screen_failed;
      holes.cause = screen_words(error);
      break;
    case Failed_part::copy:
    case Failed_part::mark:
    case Failed_part::unmark: {
      // The output is left as it was (or whole, for its mark's removal);
      // `file` is what is in the way of the copy: the output, or a folder
      // at one of the copy's names.
      const Data_file& output = program.output;
      holes.mark = output.marked_as;
      // Only a mark being made can meet a foreign file in its place this way. The break leaves
      // early because that sentence needs neither cause nor step.
      if (part == Failed_part::mark &&
          found_by_program(cause, Status::not_a_mark)) {
        holes.file = output.name;
        says = Says::not_a_mark;
        break;
      }
      const Beside_words& beside = beside_words(beside_cause_of(cause, error));
      // Causes without words of their own are told by number, so ENXIO in a copy reads "error 6".
      holes.cause = beside.words
                        ? beside.words
                        : unnamed_words(cause, error, holes.cause_number);
      holes.copy = output.kept_as;
      holes.beside =
          part == Failed_part::copy ? output.kept_as : output.marked_as;
      // A copy has more than one name where a folder can lie, so the caller says which; a mark has
      // only one.
      holes.folder = part == Failed_part::copy ? file.name : output.marked_as;
      // A copy also reads the output, so some causes have a longer step for it; where there is
      // none, the common step serves.
      holes.step = part == Failed_part::copy && beside.step_of_copy
                       ? beside.step_of_copy
                       : beside.step;
      says = part == Failed_part::copy   ? Says::copy_failed
             : part == Failed_part::mark ? Says::mark_failed
                                         : Says::unmark_failed;
      break;
    }
  }
  say(says, holes);
}

Cause_line::Cause_line(const Program& program, Note note,
                       const Answers_end& answers, bool copy_holds) {
  Holes holes(program);
  holes.copy = program.output.kept_as;
  holes.none = program.unanswered;
  holes.number = answers.after_student;
  // This note looks at neither `answers` nor `copy_holds`; the other one splits on both. With
  // after_student at 4 the answers ended after student 4, with 0 before the first.
  if (note == Note::copy_holds_the_list) {
    say(Says::copy_holds_the_list, holes);
  } else if (answers.after_student > 0) {
    say(copy_holds ? Says::answers_ended_after_kept : Says::answers_ended_after,
        holes);
  } else {
    say(copy_holds ? Says::answers_ended_before_kept
                   : Says::answers_ended_before,
        holes);
  }
}

Cause_line::Cause_line(const Program& program, const Left_in_output& left) {
  Holes holes(program);
  holes.copy = program.output.kept_as;
  holes.number = left.answers.asked;
  const bool room = left.room_first;
  // Asked first, since with no answers there is nothing to tell of "some" or "up to", even if the
  // output failed as well.
  if (left.answers.asked == 0) {
    say(room ? Says::holds_none_room_first : Says::holds_none, holes);
  } else if (left.output_failed) {
    // When writing failed, the last answers asked for may not have reached the file, so the number
    // is told as an upper bound.
    say(room ? Says::holds_some_room_first : Says::holds_some, holes);
  } else {
    say(room ? Says::holds_up_to_room_first : Says::holds_up_to, holes);
  }
}

Cause_line::Cause_line(const Program& program, const Data_file& list,
                       bool copy_holds) {
  Holes holes(program);
  holes.file = list.name;
  holes.copy = list.kept_as;
  // A list that names no writer is taken to be written by this program itself.
  holes.writer = list.written_by ? list.written_by : program.name;
  say(copy_holds ? Says::shell_emptied_kept : Says::shell_emptied_not_kept,
      holes);
}

// Copies the text, and each hole's words in its place.
void Cause_line::fill(const char* text, const Holes& holes, bool in_cause) {
  // Goes from hole to hole. In "{P}: there" the hole starts at 0 and ends at 2, so nothing is
  // copied before it, fill_hole() gets "P" with size 1, and the copying goes on at the colon. The
  // words of a cause or step come back through here, so they may have holes too, but must not hold
  // themselves, or this would not end.
  while (*text) {
    const char* hole = std::strchr(text, '{');
    const char* end = hole ? std::strchr(hole, '}') : nullptr;
    // A brace that is never closed is no hole: the rest is copied as it stands.
    if (!end) {
      text_.add(text);
      return;
    }
    text_.add(text, static_cast<std::size_t>(hole - text));
    fill_hole(hole + 1, static_cast<std::size_t>(end - hole - 1), holes,
              in_cause);
    text = end + 1;
  }
}

void Cause_line::fill_hole(const char* name, std::size_t size,
                           const Holes& holes, bool in_cause) {
  const auto is = [&](const char* hole) {
    // `name` runs on to the closing brace and beyond, without a NUL, so the size must be compared
    // as well: by bytes alone, the hole "W" would match "WIP".
    return std::strlen(hole) == size && std::strncmp(name, hole, size) == 0;
  };
  if (is("N")) {
    // The same hole means two numbers: within a cause's words its error number, elsewhere the
    // student or the line.
    add_number(in_cause ? holes.cause_number : holes.number);
  } else if (is("CAUSE")) {
    if (holes.cause) fill(holes.cause, holes, true);
  } else if (is("STEP")) {
    if (holes.step) fill(holes.step, holes);
  } else {
    const struct {
      const char* name;
      const char* words;
    } named[] = {{"P", holes.program},     {"IN", holes.input},
                 {"OUT", holes.output},    {"FILE", holes.file},
                 {"BAK", holes.copy},      {"WIP", holes.mark},
                 {"W", holes.writer},      {"SAME", holes.same},
                 {"TXT", holes.txt},       {"FOLDER", holes.folder},
                 {"BESIDE", holes.beside}, {"ADVICE", holes.advice},
                 {"NONE", holes.none}};
    for (const auto& each : named) {
      // Added and not filled, so a brace in a file's name is copied like any letter. Null words
      // add nothing, and a name that is not in the table leaves no trace in the line.
      if (is(each.name)) text_.add(each.words);
    }
  }
}

// Cut short, if need be, where the buffer ends: the line is told whole or
// as far as it fits, never beyond.
void Cause_line::add_number(long long number) {
  // Room for 19 digits, a sign and the NUL where long long has 64 bits. The digits are written
  // from the end backwards, as the lowest comes out first.
  char digits[24];
  std::size_t at = sizeof digits;
  digits[--at] = '\0';
  // The sign is taken off in unsigned arithmetic, since the lowest long long has no positive
  // counterpart and negating it would overflow.
  unsigned long long left = number < 0
                                ? 0ULL - static_cast<unsigned long long>(number)
                                : static_cast<unsigned long long>(number);
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    digits[--at] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left > 0);
  if (number < 0) digits[--at] = '-';
  text_.add(digits + at);
}

Says Cause_line::input_says(const Data_file& file, const Status& cause,
                            int error, const Failure_setting& setting,
                            Holes& holes) {
  holes.file = file.name;
  holes.copy = file.kept_as;
  holes.mark = file.marked_as;
  holes.writer = file.written_by;
  holes.advice = file.when_missing ? file.when_missing : "check its name";
  // What the Status itself tells comes before the runtime's number, which may be 0 or too general
  // for these causes.
  if (cause.code == Status::Code::held) return Says::input_held;
  if (found_by_program(cause, Status::changed)) return Says::input_changed;
  if (found_by_program(cause, Status::utf16_text)) return Says::input_utf16;
  if (found_by_program(cause, Status::mixed_text)) {
    // For mixed text `moved` carries the number of the line where it was found.
    holes.number = static_cast<long long>(cause.moved);
    return Says::input_mixed;
  }
  if (found_by_program(cause, Status::part_written)) {
    return Says::part_written_with_copy;
  }
  if (found_by_program(cause, Status::part_written_alone)) {
    return Says::part_written_alone;
  }
  if (found_by_program(cause, Status::not_a_mark)) return Says::not_a_mark;
  switch (kind_of(error)) {
    case Kind::missing:
      // A list saved with ".txt" after its name is named; a program on a
      // console of its own was started in its own folder, where the list
      // goes.
      holes.txt = setting.saved_as;
      // The name found nearby is the surest advice, so it goes before where the program was
      // started.
      if (setting.saved_as) return Says::missing_saved_as_txt;
      if (!setting.own_console) return Says::missing;
      return file.written_by ? Says::missing_run_writer
                             : Says::missing_put_beside;
    case Kind::folder:
      return Says::input_folder;
    case Kind::no_permission:
      return Says::input_no_permission;
    case Kind::in_use:
      return Says::in_use;
    case Kind::io_error:
      return Says::input_disk_failed;
    case Kind::no_memory:
      return Says::input_no_memory;
    case Kind::bad_name:
      return Says::input_bad_name;
    default:
      holes.cause = unnamed_words(cause, error, holes.cause_number);
      return Says::input_other;
  }
}

Says Cause_line::output_says(const Data_file& file, const Status& cause,
                             int error, Holes& holes) {
  holes.file = file.name;
  if (cause.code == Status::Code::held) return Says::output_held;
  const struct {
    Status::Found_by_program what;
    const char* name;
  } other_names[] = {{Status::same_as_input, holes.input},
                     {Status::same_as_copy, file.kept_as},
                     {Status::same_as_made, file.kept_while_made},
                     {Status::same_as_mark, file.marked_as}};
  for (const auto& other : other_names) {
    // Each finding is paired with the name that the output turned out to share, so one sentence
    // serves all four.
    if (!found_by_program(cause, other.what)) continue;
    holes.same = other.name;
    return Says::output_under_another_name;
  }
  if (found_by_program(cause, Status::same_as_answers)) {
    return Says::output_is_the_answers;
  }
  // Changes only this function's copy of `error`, so that the switch below ends at no_room.
  if (found_by_program(cause, Status::no_progress)) error = ENOSPC;
  switch (kind_of(error)) {
    case Kind::missing:
      return Says::output_no_folder;
    case Kind::folder:
      return Says::output_folder;
    case Kind::no_permission:
      return Says::output_no_permission;
    case Kind::read_only:
      return Says::output_read_only;
    case Kind::in_use:
      return Says::in_use;
    case Kind::no_room:
      return Says::output_no_room;
    case Kind::io_error:
      return Says::output_disk_failed;
    case Kind::no_memory:
      return Says::output_no_memory;
    case Kind::bad_name:
      return Says::output_bad_name;
    default:
      holes.cause = unnamed_words(cause, error, holes.cause_number);
      return Says::output_other;
  }
}

Says Cause_line::answers_says(const Status& cause, int error,
                              const char*& words, long long& number) {
  if (found_by_program(cause, Status::no_answers)) return Says::no_answers;
  switch (kind_of(error)) {
    case Kind::io_error:
      return Says::answers_device_failed;
    case Kind::no_memory:
      return Says::answers_no_memory;
    default:
      // Only here are `words` and `number` set; the sentences above need no cause.
      words = unnamed_words(cause, error, number);
      return Says::answers_other;
  }
}
