// Every line that a failure can write on standard error, whole, one row a
// line of the table of sentences and each cause of a file beside the
// output: the file names, the cause's words and its number filled in.
#include "cause_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// The names all differ, so a hole filled from the wrong member shows in the compared line. In each
// data file the names after the advice are, in order, the copy, the copy while it is made, and the
// mark. The input names "maker" as its writer; the output names none, so a line about its writer
// falls back on "lister". Its advice for a missing file is null as well, since only the input's
// sentences use it.
constexpr Program lister = {"lister",
                            "Lists in.dat into out.dat.\n",
                            {{"in.dat", "error in in.dat", ""},
                             "start lister in the folder that holds it",
                             "in.bak",
                             "in.tmp",
                             "in.wip",
                             "maker"},
                            {{"out.dat", "error in out.dat", ""},
                             nullptr,
                             "out.bak",
                             "out.tmp",
                             "out.wip"},
                            nullptr,
                            "left out"};

// Makes a cause that the program found itself. `moved` matters only to mixed text, where it is the
// line told to the operator; the other rows leave it at 0.
Status found(Status::Found_by_program what, std::size_t moved = 0) {
  Status status = Status::found(what);
  status.moved = moved;
  return status;
}

// One row: what goes into the constructor, and the line that must come out. `error` stands apart
// from `cause` because the constructor takes it so: a cause that the program or the system gave
// comes with 0 here.
struct Line_case {
  Failed_part part;
  Status cause;
  int error;
  const char* line;  // after "lister: "
  // Only the rows for a missing input set this; the others take a program with no console of its
  // own and no file saved under a longer name.
  Failure_setting setting = {};
  // The constructor reads the file only for a screen that is a file and for a copy, so the default
  // serves all the rows of this table.
  Run_stream file = lister.output;
};

// Has the name under which the copy of out.dat is made, so it stands for a folder found at one of
// the copy's names.
constexpr Run_stream folder_in_the_way = {"out.tmp", "", ""};
// Neither a runtime number nor a system one, so the words must fall back on "no cause given".
const Status failed = Status::failed_without_cause();
// Known by its code alone; the same Status gives one sentence for the input and another for the
// output.
const Status held = Status::of(Status::Code::held);

// Compares whole lines, so a change to a sentence, to a cause's words or to the order of the
// checks fails here, and the expected text must be changed with it. A line that outgrew the buffer
// would be cut and fail too.
TEST(CauseLine, EachFailureIsToldWhole) {
  // Together with the default setting, these two take ENOENT on the input to three different
  // sentences: start in the right folder, run maker first, or rename the file. Maker is named only
  // because the input has a writer.
  Failure_setting own_console;
  own_console.own_console = true;
  Failure_setting saved_as_txt;
  // The name is told twice in the line, once as what is there and once in the advice to rename it.
  saved_as_txt.saved_as = "in.dat.txt";
  // Rows with found() pass an error of 0, so they show that the cause alone leads to the sentence;
  // for no_progress that is the one of a full disk. The numbers 6 and 22 in the lines are those of
  // ENXIO and EINVAL, so these rows need a runtime that numbers them so. The row with EIO for the
  // screen passes 0 as its error and so expects "no cause given".
  const Line_case cases[] = {
      // The list.
      {Failed_part::input, held, 0,
       "in.dat is being written by another run: wait for it to end, then"
       " start lister again"},
      {Failed_part::input, found(Status::changed), 0,
       "in.dat was changed by another program while lister read it: close"
       " that program, then start lister again"},
      {Failed_part::input, found(Status::utf16_text), 0,
       "in.dat is saved as UTF-16 (\"Unicode\"): save it as ANSI or UTF-8"
       " text, then start lister again"},
      {Failed_part::input, found(Status::mixed_text, 17), 0,
       "in.dat holds letters saved as UTF-8 and bytes that are not (line 17):"
       " save it again, as UTF-8 or as ANSI, then start lister again"},
      {Failed_part::input, found(Status::part_written), 0,
       "in.dat is part-written (in.wip marks it): a run of maker that wrote"
       " it did not end whole. Run maker again to its end, or copy in.bak,"
       " the list as it was before that run, to in.dat"},
      {Failed_part::input, found(Status::part_written_alone), 0,
       "in.dat is part-written (in.wip marks it): a run of maker that wrote"
       " it did not end whole. Run maker again to its end"},
      {Failed_part::input, found(Status::not_a_mark), 0,
       "in.wip, which marks a part-written in.dat, is no mark that a run"
       " made: remove it, then start lister again"},
      {Failed_part::input, Status::failed(ENOENT), ENOENT,
       "there is no in.dat in this folder, only in.dat.txt: rename"
       " in.dat.txt to in.dat, then start lister again",
       saved_as_txt},
      {Failed_part::input, Status::failed(ENOENT), ENOENT,
       "there is no in.dat in this folder: start lister in the folder that"
       " holds it"},
      {Failed_part::input, Status::failed(ENOENT), ENOENT,
       "there is no in.dat in this folder: run maker first, in the folder"
       " that holds lister",
       own_console},
      {Failed_part::input, Status::failed(EISDIR), EISDIR,
       "in.dat is a folder, not a list: start lister in the folder that"
       " holds it"},
      {Failed_part::input, Status::failed(EACCES), EACCES,
       "in.dat may not be read (no permission): ask for leave to read it,"
       " then start lister again"},
      {Failed_part::input, Status::failed(EBUSY), EBUSY,
       "in.dat is in use by another program: close it there, then start"
       " lister again"},
      {Failed_part::input, Status::failed(EIO), EIO,
       "in.dat cannot be read, the disk failed (an I/O error): copy the lists"
       " to a sound disk, then start lister again"},
      {Failed_part::input, Status::failed(ENOMEM), ENOMEM,
       "there is not enough memory to read in.dat: close other programs, then"
       " start lister again"},
      {Failed_part::input, Status::failed(ELOOP), ELOOP,
       "the name in.dat cannot be followed (a loop of links, or a folder that"
       " may not be searched): start lister in the folder of the list"},
      {Failed_part::input, Status::failed(ENXIO), ENXIO,
       "in.dat cannot be read (error 6): check the disk, then start lister"
       " again"},
      // The output.
      {Failed_part::output, held, 0,
       "out.dat is in use by another run: wait for it to end, then start"
       " lister again"},
      {Failed_part::output, found(Status::same_as_input), 0,
       "out.dat is in.dat under another name: remove what is named out.dat,"
       " then start lister again"},
      {Failed_part::output, found(Status::same_as_made), 0,
       "out.dat is out.tmp under another name: remove what is named out.dat,"
       " then start lister again"},
      {Failed_part::output, found(Status::same_as_answers), 0,
       "out.dat is where the answers come from: give the answers from another"
       " file, then start lister again"},
      {Failed_part::output, Status::failed(ENOENT), ENOENT,
       "out.dat cannot be made: its name leads to a folder that is not there:"
       " remove what is named out.dat, then start lister again"},
      {Failed_part::output, Status::failed(EISDIR), EISDIR,
       "out.dat is a folder: rename it or move it away, then start lister"
       " again"},
      {Failed_part::output, Status::failed(EPERM), EPERM,
       "out.dat may not be written here (no permission): ask for leave to"
       " write it, or work in a folder of your own, then start lister again"},
      {Failed_part::output, Status::failed(EROFS), EROFS,
       "out.dat cannot be written, the disk is read-only: copy the lists to a"
       " disk that may be written, then start lister again"},
      {Failed_part::output, found(Status::no_progress), 0,
       "out.dat cannot be written, the disk is full (or the file too large for"
       " it): make room on the disk, then start lister again"},
      {Failed_part::output, Status::failed(EIO), EIO,
       "out.dat cannot be written, the disk failed (an I/O error): copy the"
       " lists to a sound disk, then start lister again"},
      {Failed_part::output, Status::failed(ENOMEM), ENOMEM,
       "there is not enough memory to write out.dat: close other programs,"
       " then start lister again"},
      {Failed_part::output, Status::failed(ENAMETOOLONG), ENAMETOOLONG,
       "the name out.dat cannot be followed (a loop of links, or a folder"
       " that may not be searched): remove what is named out.dat, then start"
       " lister again"},
      {Failed_part::output, Status::failed(ENXIO), ENXIO,
       "out.dat cannot be written (error 6): check the disk, then start"
       " lister again"},
      {Failed_part::output, Status::failed_by_system(112), 0,
       "out.dat cannot be written (system error 112): check the disk, then"
       " start lister again"},
      {Failed_part::output, failed, 0,
       "out.dat cannot be written (no cause given): check the disk, then"
       " start lister again"},
      // The answers.
      {Failed_part::answers, found(Status::no_answers), 0,
       "standard input can give no answers (it is closed, a folder, or open"
       " for writing only): start lister from a console window, or give it a"
       " file of answers"},
      {Failed_part::answers, Status::failed(EIO), EIO,
       "the answers cannot be read, the device failed (an I/O error): type"
       " them at a console window, or give a sound file of them, then start"
       " lister again"},
      {Failed_part::answers, Status::failed(ENOMEM), ENOMEM,
       "there is not enough memory to read an answer: close other programs,"
       " then start lister again"},
      {Failed_part::answers, Status::failed(EINVAL), EINVAL,
       "the answers cannot be read (error 22): type them at a console window,"
       " or give a file of them, then start lister again"},
      // Standard output.
      {Failed_part::screen_is_a_file, Status::done(), 0,
       "standard output is out.dat: send it to the screen or to another file,"
       " then start lister again"},
      {Failed_part::screen_is_a_file, Status::failed(EIO), 0,
       "standard output cannot be told apart from out.dat (no cause given):"
       " send it to the screen or to another file, then start lister again"},
      {Failed_part::screen_is_a_file, Status::failed_by_system(5), 0,
       "standard output cannot be told apart from out.dat (system error 5):"
       " send it to the screen or to another file, then start lister again"},
  };
  for (const Line_case& c : cases) {
    const Cause_line line(lister, c.part, c.file, c.cause, c.error, c.setting);
    // With a std::string on one side the characters are compared, not the addresses. The program's
    // name is put in front here because each line starts with it.
    EXPECT_EQ(line.text(), std::string("lister: ") + c.line);
    // The size is counted while the pieces are added, and a handler that writes the line relies on
    // it; here it is held against the place of the NUL.
    EXPECT_EQ(line.size(), std::string(line.text()).size());
  }
}

// Standard output is told of in words alone, never a number.
TEST(CauseLine, AScreenThatFailedIsToldInWords) {
  // ENXIO is the row to note: for a data file it is told as "error 6", but here it must come out
  // in words with no number.
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {EPIPE, "the program reading it has ended"},
      {EBADF, "it is closed"},
      {ENOSPC, "the device is full"},
      {EIO, "an I/O error"},
      {ENXIO, "the device refused it"},
  };
  for (const auto& c : cases) {
    // For this part the words come from the last argument alone. The stream and the Status are
    // passed because the constructor takes them, and do not change the line.
    const Cause_line line(lister, Failed_part::screen, lister.output,
                          Status::failed(c.error), c.error);
    // Only the words in the brackets differ between the rows; the advice names the output, where
    // the operator can still find what was not shown.
    EXPECT_EQ(line.text(),
              std::string("lister: what it showed could not all be written to"
                          " standard output (") +
                  c.words +
                  "): the files are right; look at out.dat to see"
                  " them");
  }
}

// A copy or a mark that could not be made: each cause in its words, with
// its step; the folder in the way by its name.
TEST(CauseLine, AFileBesideTheOutputTellsItsCauseAndStep) {
  // The text of a row begins inside the bracket that `start` opens: the cause, the closing
  // bracket, then the step. EACCES stands here for both parts, since a copy must also be allowed
  // to read out.dat and so has a longer step than a mark.
  const struct {
    Failed_part part;
    Status cause;
    int error;
    const char* cause_and_step;
    // Only the copy with a folder in its way sets this, and expects out.tmp in its step. The
    // mark's row leaves it at the output and still expects out.wip, because a mark's folder is
    // named from the program's own description.
    Run_stream in_the_way = lister.output;
  } cases[] = {
      {Failed_part::copy, Status::failed(ENOSPC), ENOSPC,
       "the disk is full): make room on the disk"},
      {Failed_part::copy, Status::failed(EACCES), EACCES,
       "no permission): ask for leave to read out.dat and to write in this"
       " folder, or work in a folder of your own"},
      {Failed_part::mark, Status::failed(EACCES), EACCES,
       "no permission): ask for leave to write in this folder, or work in a"
       " folder of your own"},
      {Failed_part::copy, Status::failed(EISDIR), EISDIR,
       "a folder is in the way): rename the folder out.tmp or move it away",
       folder_in_the_way},
      {Failed_part::mark, Status::failed(EISDIR), EISDIR,
       "a folder is in the way): rename the folder out.wip or move it away"},
      {Failed_part::copy, Status::failed(EBUSY), EBUSY,
       "in use by another program): close it in the other program"},
      {Failed_part::copy, Status::failed(EROFS), EROFS,
       "the disk is read-only): copy the lists to a disk that may be"
       " written"},
      {Failed_part::copy, Status::failed(EIO), EIO,
       "the disk failed): copy the lists to a sound disk"},
      {Failed_part::copy, Status::failed(ENOMEM), ENOMEM,
       "not enough memory): close other programs"},
      {Failed_part::copy, found(Status::changed), 0,
       "another program changed it): close that program"},
      {Failed_part::copy, Status::failed(ENXIO), ENXIO,
       "error 6): remove what is named out.bak, or work in a folder of your"
       " own"},
      {Failed_part::mark, Status::failed(ENXIO), ENXIO,
       "error 6): remove what is named out.wip, or work in a folder of your"
       " own"},
  };
  for (const auto& c : cases) {
    const Cause_line line(lister, c.part, c.in_the_way, c.cause, c.error);
    // The rows hold only copies and marks, so two beginnings are enough. A removed mark has a
    // sentence of another shape and is checked after the loop.
    const std::string start =
        c.part == Failed_part::copy
            ? "lister: out.dat is left as it was, for it could not be copied"
              " to out.bak first ("
            : "lister: out.dat is left as it was, for its mark out.wip could"
              " not be made (";
    // For a full disk this joins to "... to out.bak first (the disk is full): make room on the
    // disk, then start lister again".
    EXPECT_EQ(line.text(),
              start + c.cause_and_step + ", then start lister again");
  }
  // The run has ended whole by then, so the line must not ask for another start, only for the mark
  // to be removed by hand. The cause is still told, in the same words as for a copy.
  const Cause_line unmarked(lister, Failed_part::unmark, lister.output,
                            Status::failed(EIO), EIO);
  EXPECT_EQ(unmarked.text(),
            std::string("lister: out.dat is whole, but its mark out.wip could"
                        " not be removed (the disk failed): remove out.wip"
                        " yourself"));
  // Takes the early way out of the constructor, before a cause or step is looked up. The sentence
  // is the one that the input uses for in.wip, here with the names of the output.
  const Cause_line not_a_mark(lister, Failed_part::mark, lister.output,
                              found(Status::not_a_mark), 0);
  EXPECT_EQ(not_a_mark.text(),
            std::string("lister: out.wip, which marks a part-written out.dat,"
                        " is no mark that a run made: remove it, then start"
                        " lister again"));
}

// What each file holds after a failure once the output was emptied, what
// the shell emptied, and the notes of a whole run.
TEST(CauseLine, TheLinesOfWhatTheFilesHold) {
  // Left as it is made, with no student asked, which must give "none" whatever the other members
  // say.
  Left_in_output none;
  Left_in_output up_to;
  // The output did not fail, so the 3 is told as exact: "up to student 3".
  up_to.answers.asked = 3;
  // Starts as a copy, so the 3 stays; with the output failed it now reads "up to student 3 at the
  // most". The full disk puts "make room on the disk" before the copying, which could not succeed
  // without it.
  Left_in_output some = up_to;
  some.output_failed = true;
  some.room_first = true;
  Answers_end after;
  // Above 0, so the line tells the student; the rows with a plain Answers_end{} leave it at 0 and
  // expect "before the first student".
  after.after_student = 4;
  const struct {
    // Each row keeps the whole object, because text() points into the object's own buffer and is
    // good only as long as that lives. The three constructors without a failed part are all used
    // here. For the emptied lists, out.dat is told as written by lister and in.dat by maker; with
    // no copy kept, the line offers none.
    Cause_line line;
    const char* text;
  } cases[] = {
      {Cause_line(lister, none),
       "out.dat holds none of this run's answers; out.bak holds the list as"
       " it was before this run: to have that back, copy out.bak to"
       " out.dat"},
      {Cause_line(lister, up_to),
       "out.dat holds this run's answers up to student 3; out.bak holds the"
       " list as it was before this run: to have that back, copy out.bak to"
       " out.dat"},
      {Cause_line(lister, some),
       "out.dat holds some of this run's answers, up to student 3 at the"
       " most; out.bak holds the list as it was before this run: to have"
       " that back, make room on the disk, then copy out.bak to out.dat"},
      {Cause_line(lister, lister.output, true),
       "the shell emptied out.dat before lister started; out.bak holds the"
       " list as it was before the last run of lister: copy out.bak to"
       " out.dat to have it back"},
      {Cause_line(lister, lister.input, true),
       "the shell emptied in.dat before lister started; in.bak holds the list"
       " as it was before the last run of maker: copy in.bak to in.dat to"
       " have it back"},
      {Cause_line(lister, lister.input, false),
       "the shell emptied in.dat before lister started, and no copy of it is"
       " kept"},
      {Cause_line(lister, Note::answers_ended, after, true),
       "the answers ended after student 4: the students after it were left"
       " out; out.bak holds out.dat as it was before this run"},
      {Cause_line(lister, Note::answers_ended, Answers_end{}, false),
       "the answers ended before the first student: all the students were"
       " left out"},
      {Cause_line(lister, Note::copy_holds_the_list, Answers_end{}, true),
       "out.bak holds out.dat as it was before this run: copy out.bak to"
       " out.dat to have it back"},
  };
  for (const auto& c : cases) {
    // The lines are already made when the table is built, so the loop only compares them, each
    // with the program's name in front.
    EXPECT_EQ(c.line.text(), std::string("lister: ") + c.text);
  }
}

}  // namespace
