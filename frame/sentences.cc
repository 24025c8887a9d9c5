// Every line that a run can write on standard error. The holes are named in
// sentences.h; the reference's table of causes shows each line as it
// stands here.
#include "sentences.h"

// Fixed wording, picked by enumerator, for the lines a run tells its operator, kept in tables with
// named holes in braces. The sentences are whole lines but for their holes and line end; the two
// smaller tables give short phrases for a cause, or for a cause and the step against it, worded to
// fit inside such a line. Position is the key: a row's place has to equal its enumerator's value,
// which the build checks for the sentences and for the causes of the files beside the output. The
// lookups at the end index straight into their tables, without a search.
constexpr Sentence sentences[] = {
    // The list.
    {Says::input_held,
     "{P}: {IN} is being written by another run: wait for it to end, then"
     " start {P} again"},
    {Says::input_changed,
     "{P}: {IN} was changed by another program while {P} read it: close that"
     " program, then start {P} again"},
    {Says::input_utf16,
     "{P}: {IN} is saved as UTF-16 (\"Unicode\"): save it as ANSI or UTF-8"
     " text, then start {P} again"},
    {Says::input_mixed,
     "{P}: {IN} holds letters saved as UTF-8 and bytes that are not (line"
     " {N}): save it again, as UTF-8 or as ANSI, then start {P} again"},
    {Says::part_written_with_copy,
     "{P}: {IN} is part-written ({WIP} marks it): a run of {W} that wrote it"
     " did not end whole. Run {W} again to its end, or copy {BAK}, the list"
     " as it was before that run, to {IN}"},
    {Says::part_written_alone,
     "{P}: {IN} is part-written ({WIP} marks it): a run of {W} that wrote it"
     " did not end whole. Run {W} again to its end"},
    {Says::not_a_mark,
     "{P}: {WIP}, which marks a part-written {FILE}, is no mark that a run"
     " made: remove it, then start {P} again"},
    {Says::missing_saved_as_txt,
     "{P}: there is no {IN} in this folder, only {TXT}: rename {TXT} to {IN},"
     " then start {P} again"},
    {Says::missing, "{P}: there is no {IN} in this folder: {ADVICE}"},
    {Says::missing_run_writer,
     "{P}: there is no {IN} in this folder: run {W} first, in the folder that"
     " holds {P}"},
    {Says::missing_put_beside,
     "{P}: there is no {IN} in this folder: put {IN} in the folder that holds"
     " {P}, then start {P} again"},
    {Says::input_folder, "{P}: {IN} is a folder, not a list: {ADVICE}"},
    {Says::input_no_permission,
     "{P}: {IN} may not be read (no permission): ask for leave to read it,"
     " then start {P} again"},
    {Says::in_use,
     "{P}: {FILE} is in use by another program: close it there, then start"
     " {P} again"},
    {Says::input_disk_failed,
     "{P}: {IN} cannot be read, the disk failed (an I/O error): copy the"
     " lists to a sound disk, then start {P} again"},
    {Says::input_no_memory,
     "{P}: there is not enough memory to read {IN}: close other programs,"
     " then start {P} again"},
    {Says::input_bad_name,
     "{P}: the name {IN} cannot be followed (a loop of links, or a folder"
     " that may not be searched): start {P} in the folder of the list"},
    {Says::input_other,
     "{P}: {IN} cannot be read ({CAUSE}): check the disk, then start {P}"
     " again"},

    // The output.
    {Says::output_held,
     "{P}: {OUT} is in use by another run: wait for it to end, then start"
     " {P} again"},
    {Says::output_under_another_name,
     "{P}: {OUT} is {SAME} under another name: remove what is named {OUT},"
     " then start {P} again"},
    {Says::output_is_the_answers,
     "{P}: {OUT} is where the answers come from: give the answers from"
     " another file, then start {P} again"},
    {Says::output_no_folder,
     "{P}: {OUT} cannot be made: its name leads to a folder that is not"
     " there: remove what is named {OUT}, then start {P} again"},
    {Says::output_folder,
     "{P}: {OUT} is a folder: rename it or move it away, then start {P}"
     " again"},
    {Says::output_no_permission,
     "{P}: {OUT} may not be written here (no permission): ask for leave to"
     " write it, or work in a folder of your own, then start {P} again"},
    {Says::output_read_only,
     "{P}: {OUT} cannot be written, the disk is read-only: copy the lists to"
     " a disk that may be written, then start {P} again"},
    {Says::output_no_room,
     "{P}: {OUT} cannot be written, the disk is full (or the file too large"
     " for it): make room on the disk, then start {P} again"},
    {Says::output_disk_failed,
     "{P}: {OUT} cannot be written, the disk failed (an I/O error): copy the"
     " lists to a sound disk, then start {P} again"},
    {Says::output_no_memory,
     "{P}: there is not enough memory to write {OUT}: close other programs,"
     " then start {P} again"},
    {Says::output_bad_name,
     "{P}: the name {OUT} cannot be followed (a loop of links, or a folder"
     " that may not be searched): remove what is named {OUT}, then start {P}"
     " again"},
    {Says::output_other,
     "{P}: {OUT} cannot be written ({CAUSE}): check the disk, then start {P}"
     " again"},

    // The answers.
    {Says::no_answers,
     "{P}: standard input can give no answers (it is closed, a folder, or"
     " open for writing only): start {P} from a console window, or give it a"
     " file of answers"},
    {Says::answers_device_failed,
     "{P}: the answers cannot be read, the device failed (an I/O error):"
     " type them at a console window, or give a sound file of them, then"
     " start {P} again"},
    {Says::answers_no_memory,
     "{P}: there is not enough memory to read an answer: close other"
     " programs, then start {P} again"},
    {Says::answers_other,
     "{P}: the answers cannot be read ({CAUSE}): type them at a console"
     " window, or give a file of them, then start {P} again"},

    // Standard output.
    {Says::screen_is_a_file,
     "{P}: standard output is {FILE}: send it to the screen or to another"
     " file, then start {P} again"},
    {Says::screen_may_be_a_file,
     "{P}: standard output cannot be told apart from {FILE} ({CAUSE}): send"
     " it to the screen or to another file, then start {P} again"},
    {Says::screen_failed,
     "{P}: what it showed could not all be written to standard output"
     " ({CAUSE}): the files are right; look at {OUT} to see them"},

    // The files beside the output.
    {Says::copy_failed,
     "{P}: {OUT} is left as it was, for it could not be copied to {BAK} first"
     " ({CAUSE}): {STEP}, then start {P} again"},
    {Says::mark_failed,
     "{P}: {OUT} is left as it was, for its mark {WIP} could not be made"
     " ({CAUSE}): {STEP}, then start {P} again"},
    {Says::unmark_failed,
     "{P}: {OUT} is whole, but its mark {WIP} could not be removed ({CAUSE}):"
     " remove {WIP} yourself"},

    // What each file holds after a failure once the output was emptied.
    {Says::holds_none,
     "{P}: {OUT} holds none of this run's answers; {BAK} holds the list as it"
     " was before this run: to have that back, copy {BAK} to {OUT}"},
    {Says::holds_none_room_first,
     "{P}: {OUT} holds none of this run's answers; {BAK} holds the list as it"
     " was before this run: to have that back, make room on the disk, then"
     " copy {BAK} to {OUT}"},
    {Says::holds_up_to,
     "{P}: {OUT} holds this run's answers up to student {N}; {BAK} holds the"
     " list as it was before this run: to have that back, copy {BAK} to"
     " {OUT}"},
    {Says::holds_up_to_room_first,
     "{P}: {OUT} holds this run's answers up to student {N}; {BAK} holds the"
     " list as it was before this run: to have that back, make room on the"
     " disk, then copy {BAK} to {OUT}"},
    {Says::holds_some,
     "{P}: {OUT} holds some of this run's answers, up to student {N} at the"
     " most; {BAK} holds the list as it was before this run: to have that"
     " back, copy {BAK} to {OUT}"},
    {Says::holds_some_room_first,
     "{P}: {OUT} holds some of this run's answers, up to student {N} at the"
     " most; {BAK} holds the list as it was before this run: to have that"
     " back, make room on the disk, then copy {BAK} to {OUT}"},

    // A shell that emptied a data file to start the program.
    {Says::shell_emptied_kept,
     "{P}: the shell emptied {FILE} before {P} started; {BAK} holds the list"
     " as it was before the last run of {W}: copy {BAK} to {FILE} to have it"
     " back"},
    {Says::shell_emptied_not_kept,
     "{P}: the shell emptied {FILE} before {P} started, and no copy of it is"
     " kept"},

    // Notes on a run's output.
    {Says::answers_ended_after,
     "{P}: the answers ended after student {N}: the students after it were"
     " {NONE}"},
    {Says::answers_ended_after_kept,
     "{P}: the answers ended after student {N}: the students after it were"
     " {NONE}; {BAK} holds {OUT} as it was before this run"},
    {Says::answers_ended_before,
     "{P}: the answers ended before the first student: all the students were"
     " {NONE}"},
    {Says::answers_ended_before_kept,
     "{P}: the answers ended before the first student: all the students were"
     " {NONE}; {BAK} holds {OUT} as it was before this run"},
    {Says::copy_holds_the_list,
     "{P}: {BAK} holds {OUT} as it was before this run: copy {BAK} to {OUT}"
     " to have it back"},
};

// Taken from the array's own size, so a row added or removed changes the count with no second
// number to keep in step. The division works only here, where the array's full type is known; on a
// pointer to the first row it would give a wrong number.
const std::size_t sentence_count = sizeof sentences / sizeof sentences[0];

namespace {

// Walks the rows with a counter from 0 and stops at the first row whose enumerator differs from
// its position. A swapped, repeated or skipped row is therefore caught, as is a table that does
// not start at value 0. It goes through the rows that exist, not through the enumerators, so one
// added at the end of Says needs its row added along with it.
constexpr bool in_order() {
  std::size_t at = 0;
  for (const Sentence& each : sentences) {
    // The counter is compared first and raised afterwards, so the first row is held against 0. For
    // example, with the rows of input_changed and input_utf16 exchanged, position 1 would meet the
    // value 2, and the answer is false at that row.
    if (static_cast<std::size_t>(each.says) != at++) return false;
  }
  return true;
}
// Checked while compiling, so a misplaced row stops the build instead of showing an operator the
// wrong advice, and a run spends no time on it. It has to stand below the body of in_order(),
// since a constexpr function can be used in a constant expression only once it is defined.
static_assert(in_order(), "the sentences stand in the order of Says");

// Indexed by the value of a Cause_words, so the rows must keep the order of that enumeration; the
// name before each row says which one it stands for. The first two rows carry a hole {N} for a
// number, the others are complete as they are. They begin in lower case and have no full stop
// because they are parts of a sentence, as in "({CAUSE})".
constexpr const char* cause_table[] = {
    /* error_number */ "error {N}",
    /* system_number */ "system error {N}",
    /* no_cause */ "no cause given",
    /* reader_ended */ "the program reading it has ended",
    /* closed */ "it is closed",
    /* device_full */ "the device is full",
    /* device_io_error */ "an I/O error",
    /* device_refused */ "the device refused it",
};

// Each row holds a cause, its words, the step that helps, and a second wording of that step. The
// steps are phrased to stand before ", then start {P} again", as in the sentences for a copy or a
// mark that failed. Only no_permission has the second wording, which adds leave to read {OUT};
// elsewhere it is null. The words of the last row, other, are null too, so code that uses a row
// must test both pointers first. Some steps have holes of their own, {FOLDER}, {BESIDE} or {OUT},
// which still need filling once the step is put into a sentence.
constexpr Beside_words beside_table[] = {
    {Beside_cause::no_room, "the disk is full", "make room on the disk",
     nullptr},
    {Beside_cause::no_permission, "no permission",
     "ask for leave to write in this folder, or work in a folder of your own",
     "ask for leave to read {OUT} and to write in this folder, or work in a"
     " folder of your own"},
    {Beside_cause::folder, "a folder is in the way",
     "rename the folder {FOLDER} or move it away", nullptr},
    {Beside_cause::in_use, "in use by another program",
     "close it in the other program", nullptr},
    {Beside_cause::read_only, "the disk is read-only",
     "copy the lists to a disk that may be written", nullptr},
    {Beside_cause::disk_failed, "the disk failed",
     "copy the lists to a sound disk", nullptr},
    {Beside_cause::no_memory, "not enough memory", "close other programs",
     nullptr},
    {Beside_cause::changed, "another program changed it", "close that program",
     nullptr},
    {Beside_cause::other, nullptr,
     "remove what is named {BESIDE}, or work in a folder of your own", nullptr},
};

// The same walk as in_order(), over the causes: beside_words() trusts a row's position and does
// not look at the cause stored in it.
constexpr bool beside_in_order() {
  std::size_t at = 0;
  for (const Beside_words& each : beside_table) {
    // For example, read_only is the fifth row and must have the value 4; standing before in_use,
    // it would be met at position 3 and fail the check.
    if (static_cast<std::size_t>(each.cause) != at++) return false;
  }
  return true;
}
static_assert(beside_in_order(), "the causes stand in the order of theirs");

}  // namespace

// The argument must be an enumerator that has a row, as the index is not checked against the
// table's end. The pointer returned is to a string literal: it stays valid for the whole program
// and is not to be freed. The text may still contain {N}, which is left for the caller to fill.
const char* cause_words(Cause_words words) {
  return cause_table[static_cast<std::size_t>(words)];
}

// Returns the row itself, not a copy; the table lives as long as the program, so the reference may
// be kept. As above, the cause must have a row. For Beside_cause::other the row gives a step but
// no words for the cause.
const Beside_words& beside_words(Beside_cause cause) {
  return beside_table[static_cast<std::size_t>(cause)];
}
