#include "program_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_system.h"
#include "fake_system.h"
#include "screen.h"

namespace {

// A run that copies its input file to its output file.
Run_end copy_run(std::istream& input_file, std::ostream& output_file,
                 std::istream&, std::ostream&, Answers_end&, Columns) {
  output_file << input_file.rdbuf() << std::flush;
  return Run_end::normal;
}

constexpr Program copier = {
    "copier",
    "Copies in.dat to out.dat.\n",
    {{"in.dat", "error in in.dat", "in.dat fails\n"}},
    {{"out.dat", "error in out.dat", "out.dat fails\n"}},
    copy_run,
    "copied"};

int run_copy(System& system) {
  return run_console_program(system, copier).status;
}

struct Close_case {
  const char* what;
  std::vector<Planned_fault> faults;
  int status;
  const char* console;
  bool paused;
};

// The rule in memory, on every build, wine and the sanitizers included; the
// real close and sync are failed with strace in durability_e2e.
TEST(RunConsoleProgram, AFailingSyncOrCloseOfTheOutputIsReportedWithoutPause) {
  const Close_case cases[] = {
      {"no fault", {}, 0, pause_line, true},
      {"the output's close",
       {{System_call::close_file, "out.dat", 1, Call_fault::fails}},
       1,
       "error in out.dat",
       false},
      // Nothing of the input is lost.
      {"the input's close",
       {{System_call::close_file, "in.dat", 1, Call_fault::fails}},
       0,
       pause_line,
       true},
      {"the output's sync",
       {{System_call::sync_file, "out.dat", 1, Call_fault::fails}},
       1,
       "error in out.dat",
       false},
  };
  for (const Close_case& c : cases) {
    Fake_system system;
    system.files["in.dat"] = "a line\n";
    Failing_system planned(system, c.faults);
    EXPECT_EQ(run_copy(planned), c.status) << c.what;
    EXPECT_EQ(system.console_output, c.console) << c.what;
    EXPECT_EQ(ended_at_the_pause(system.console_output), c.paused) << c.what;
    EXPECT_EQ(system.files["out.dat"], "a line\r\n") << c.what;
    // The output alone is synced, once, after its last line.
    EXPECT_EQ(planned.calls[std::make_pair(System_call::sync_file,
                                           std::string("out.dat"))],
              1u)
        << c.what;
    EXPECT_EQ(planned.calls.count({System_call::sync_file, "in.dat"}), 0u)
        << c.what;
  }
}

// A run that shows each line of its input on the console, then writes it
// to its output, as the programs do with each student.
Run_end line_by_line_run(std::istream& input_file, std::ostream& output_file,
                         std::istream&, std::ostream& console, Answers_end&,
                         Columns) {
  for (std::string line; std::getline(input_file, line);) {
    console << "shown " << line << std::endl;
    output_file << line << std::endl;
    if (output_file.bad()) return Run_end::output_failed;
  }
  return Run_end::normal;
}

constexpr Program line_copier = {copier.name,      copier.description,
                                 copier.input,     copier.output,
                                 line_by_line_run, copier.unanswered};

// The writes and syncs of a run, in order: "w" and "s" for the output, "c"
// for the console.
std::string writes_and_syncs(const Failing_system& system) {
  std::string trace;
  for (const auto& call : system.log) {
    if (call.first == System_call::write_some) {
      trace += call.second == "out.dat" ? "w" : "c";
    } else if (call.first == System_call::sync_file) {
      trace += call.second == "out.dat" ? "s" : "?";
    }
  }
  return trace;
}

// Answers typed on a terminal are each on stable storage before the next
// question: every line of the output is synced before anything more is
// shown, and once more at the end. Answers from a pipe or a file, which can
// be given again, are synced once, at the end.
TEST(RunConsoleProgram, EachLineIsSyncedBeforeTheNextQuestionOnATerminalOnly) {
  for (bool terminal : {true, false}) {
    Fake_system system;
    system.files["in.dat"] = "one\ntwo\nthree\n";
    system.console_input = "k";
    system.console_is_terminal = terminal;
    Failing_system counted(system);
    EXPECT_EQ(run_console_program(counted, line_copier).status, 0);
    EXPECT_EQ(system.files["out.dat"], "one\r\ntwo\r\nthree\r\n");
    // The three lines shown, and the pause: its prompt and its line end.
    EXPECT_EQ(writes_and_syncs(counted),
              terminal ? "cwscwscwsscc" : "cwcwcwscc")
        << terminal;
  }
}

// A run at the pause has closed both its files, and so let go of their
// locks: another run may start on them while this one waits for its key.
TEST(RunConsoleProgram, BothFilesAreClosedBeforeThePause) {
  Fake_system system;
  system.files["in.dat"] = "one\n";
  system.console_input = "k";
  Failing_system counted(system);
  ASSERT_EQ(run_copy(counted), 0);
  std::size_t last_console_read = 0;
  std::size_t closed[2] = {0, 0};
  for (std::size_t at = 0; at < counted.log.size(); ++at) {
    const auto& [call, target] = counted.log[at];
    if (call == System_call::read_some && target == fake_console) {
      last_console_read = at;
    }
    if (call == System_call::close_file && target == "in.dat")
      closed[0] = at + 1;
    if (call == System_call::close_file && target == "out.dat")
      closed[1] = at + 1;
  }
  for (std::size_t close : closed) {
    EXPECT_NE(close, 0u);
    EXPECT_LE(close, last_console_read) << "closed after the pause's key";
  }
}

// A file refused is closed before its message waits on a console that
// closes with the program, so that no lock of it is held meanwhile: the
// input whose lock another run holds, and the output likewise.
TEST(RunConsoleProgram, AFileRefusedIsClosedBeforeItsMessageWaits) {
  for (const char* refused : {"in.dat", "out.dat"}) {
    Fake_system system;
    system.files["in.dat"] = "one\n";
    system.console_of_its_own = true;
    system.console_input = "k";
    Failing_system planned(
        system, {{System_call::lock_file, refused, 1, Call_fault::lock_held}});
    ASSERT_EQ(run_copy(planned), 1) << refused;
    std::size_t closed = 0;
    std::size_t key = 0;
    for (std::size_t at = 0; at < planned.log.size(); ++at) {
      const auto& [call, target] = planned.log[at];
      if (call == System_call::close_file && target == refused) closed = at + 1;
      if (call == System_call::read_some && target == fake_console) key = at;
    }
    EXPECT_NE(closed, 0u) << refused;
    EXPECT_NE(key, 0u) << refused << ": the message waited for no key";
    EXPECT_LE(closed, key) << refused << " closed after the key";
  }
}

// A line that cannot be put on stable storage fails the output at once,
// with its message, and nothing more is asked.
TEST(RunConsoleProgram, ALineThatCannotBeSyncedFailsTheOutput) {
  Fake_system system;
  system.files["in.dat"] = "one\ntwo\nthree\n";
  system.console_is_terminal = true;
  Failing_system planned(
      system, {{System_call::sync_file, "out.dat", 2, Call_fault::fails}});
  EXPECT_EQ(run_console_program(planned, line_copier).status, 1);
  EXPECT_EQ(system.console_output,
            "shown one\r\nshown two\r\nerror in out.dat");
  EXPECT_EQ(system.files["out.dat"], "one\r\ntwo\r\n");
}

// Whether the console is one of the data files cannot be told when the
// console's own identity cannot (it might be either file: the output's
// message), or when the console is on pipes and the names cannot be looked
// up (a folder that may not be searched: the message of the input, the
// file opened first). No file is touched.
TEST(RunConsoleProgram, FilesThatCannotBeToldApartAreNotTouched) {
  const Planned_fault describe_fails{System_call::describe, every_target,
                                     every_call, Call_fault::fails};
  const Planned_fault name_fails{System_call::describe_named, every_target,
                                 every_call, Call_fault::fails};
  auto console_fails = [](const char* target) {
    return Planned_fault{System_call::describe, target, every_call,
                         Call_fault::fails};
  };
  const struct {
    const char* what;
    std::vector<Planned_fault> plan;
    const char* console;
  } cases[] = {
      {"nothing can be told", {describe_fails, name_fails}, "error in out.dat"},
      {"the console cannot be told",
       {console_fails(fake_console), console_fails(standard_error)},
       "error in out.dat"},
      {"the names cannot be looked up", {name_fails}, "error in in.dat"},
  };
  for (const auto& c : cases) {
    Fake_system system;
    system.files["in.dat"] = "a line\n";
    system.files["out.dat"] = "earlier\n";
    system.console_on_pipes = true;
    Failing_system planned(system, c.plan);
    EXPECT_EQ(run_copy(planned), 1) << c.what;
    EXPECT_EQ(system.console_output, c.console) << c.what;
    EXPECT_EQ(system.files["out.dat"], "earlier\n") << c.what;
    EXPECT_EQ(planned.calls.count({System_call::open_file, "in.dat"}), 0u)
        << c.what;
    EXPECT_FALSE(ended_at_the_pause(system.console_output)) << c.what;
  }
}

// Standard input that can never answer is known before any file is opened.
TEST(RunConsoleProgram, AConsoleThatCanNeverAnswerOpensNoFile) {
  Fake_system system;
  system.files["in.dat"] = "a line\n";
  Failing_system planned(system, {{System_call::can_read, fake_console,
                                   every_call, Call_fault::fails}});
  EXPECT_EQ(run_copy(planned), 1);
  EXPECT_EQ(system.console_output, "error in standard input");
  EXPECT_EQ(system.files.count("out.dat"), 0u);
  EXPECT_EQ(planned.calls.count({System_call::open_file, "in.dat"}), 0u);
  EXPECT_EQ(planned.calls.count({System_call::open_file, "out.dat"}), 0u);
  EXPECT_FALSE(ended_at_the_pause(system.console_output));
}

// A list that starts as UTF-16 text stops the run before the output is
// emptied; a UTF-8 mark is dropped, however the reads cut it.
TEST(RunConsoleProgram, TheInputsStartIsLookedAtBeforeTheOutputIsEmptied) {
  const struct {
    std::string list;
    int status;
    const char* console;
    const char* output;
  } cases[] = {
      {"\xff\xfe"
       "a line\n",
       1, "error in in.dat", "earlier\n"},
      {"\xfe\xff"
       "a line\n",
       1, "error in in.dat", "earlier\n"},
      // An empty list saved as UTF-16: its mark alone.
      {"\xff\xfe", 1, "error in in.dat", "earlier\n"},
      {"\xef\xbb\xbf"
       "a line\n",
       0, pause_line, "a line\r\n"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{64}, std::size_t{1}}) {
      Fake_system system;
      system.most_per_read = piece;  // a mark that comes a byte at a time
      system.files["in.dat"] = c.list;
      system.files["out.dat"] = "earlier\n";
      EXPECT_EQ(run_copy(system), c.status) << c.list;
      EXPECT_EQ(system.console_output, c.console);
      EXPECT_EQ(system.files["out.dat"], c.output);
    }
  }
}

// The answers' line mode is held while the run reads them, and let go
// before the pause, which takes its key over the caller's own modes, and on
// every way out. The caller left a terminal where Enter sends a CR that
// nothing turns into a line end.
Fake_system* system_in_run = nullptr;
bool held_in_run = false;

Run_end copy_run_watching_line_mode(std::istream& input_file,
                                    std::ostream& output_file,
                                    std::istream& console_in,
                                    std::ostream& console_out,
                                    Answers_end& answers, Columns columns) {
  held_in_run = system_in_run->terminal.cr_read_as_lf;
  return copy_run(input_file, output_file, console_in, console_out, answers,
                  columns);
}

TEST(RunConsoleProgram, TheLineModeOfTheAnswersEndsBeforeThePause) {
  const struct {
    const char* what;
    std::vector<Planned_fault> faults;
    bool runs;
    bool paused;
  } cases[] = {
      {"a whole run", {}, true, true},
      {"an input that cannot be opened",
       {{System_call::open_file, "in.dat", 1, Call_fault::fails}},
       false,
       false},
      {"a failing write",
       {{System_call::write_some, "out.dat", 1, Call_fault::io_error}},
       true,
       false},
  };
  const Program watched = {
      copier.name,   copier.description,          copier.input,
      copier.output, copy_run_watching_line_mode, copier.unanswered};
  for (const auto& c : cases) {
    Fake_system system;
    system.files["in.dat"] = "a line\n";
    system.console_input = "k";
    system.console_is_terminal = true;
    system.terminal.cr_read_as_lf = false;
    const System::Terminal_modes callers = system.terminal;
    Failing_system planned(system, c.faults);
    system_in_run = &system;
    held_in_run = false;
    run_console_program(planned, watched);
    EXPECT_EQ(held_in_run, c.runs) << c.what;
    EXPECT_EQ(ended_at_the_pause(system.console_output), c.paused) << c.what;
    if (c.paused) {
      ASSERT_FALSE(system.modes_at_read.empty()) << c.what;
      const System::Terminal_modes key = system.modes_at_read.back();
      EXPECT_FALSE(key.line_mode) << c.what;
      EXPECT_FALSE(key.cr_read_as_lf) << c.what;
    }
    EXPECT_TRUE(same_modes(system.terminal, callers)) << c.what;
    EXPECT_FALSE(system.modes_kept) << c.what;
  }
}

// A list that ends within its first block, and cannot be looked at again
// at its end, has failed before the output is opened: its message, and no
// output, though the block's bytes were not read yet. (The fault fuzz
// target found it, with an output that could not be opened after it.)
TEST(RunConsoleProgram, AListThatFailsAtTheEndOfItsFirstBlockStopsTheRun) {
  Fake_system system;
  system.files["in.dat"] = "\xff";
  Failing_system planned(
      system, {{System_call::describe, "in.dat", 2, Call_fault::fails},
               {System_call::open_file, "out.dat", 1, Call_fault::fails}});
  EXPECT_EQ(run_copy(planned), 1);
  EXPECT_EQ(system.console_output, "error in in.dat");
  EXPECT_EQ(planned.calls.count({System_call::open_file, "out.dat"}), 0u);
}

}  // namespace

struct Cause_case {
  const char* what;
  Planned_fault fault;
  const char* message;
  const char* told;  // on standard error, after "copier: "
};

// Each failure's message on the console as it stands, and its cause on
// standard error, a line of its own where the console is no terminal.
TEST(RunConsoleProgram, AFailureTellsItsCauseOnStandardError) {
  const Cause_case cases[] = {
      {"a read that the disk fails",
       {System_call::read_some, "in.dat", 1, Call_fault::io_error},
       "error in in.dat",
       "in.dat cannot be read, the disk failed (an I/O error): copy the lists"
       " to a sound disk, then start copier again"},
      {"a write on a full disk",
       {System_call::write_some, "out.dat", 1, Call_fault::no_space},
       "error in out.dat",
       "out.dat cannot be written, the disk is full (or the file too large"
       " for it): make room on the disk, then start copier again"},
      {"a write that moves nothing",
       {System_call::write_some, "out.dat", 1, Call_fault::short_write, 0},
       "error in out.dat",
       "out.dat cannot be written, the disk is full (or the file too large"
       " for it): make room on the disk, then start copier again"},
      {"a sync that the disk fails",
       {System_call::sync_file, "out.dat", 1, Call_fault::io_error},
       "error in out.dat",
       "out.dat cannot be written, the disk failed (an I/O error): copy the"
       " lists to a sound disk, then start copier again"},
      {"the output's lock refused",
       {System_call::lock_file, "out.dat", 1, Call_fault::fails},
       "error in out.dat",
       "out.dat may not be written here (no permission): ask for leave to"
       " write it, or work in a folder of your own, then start copier again"},
      {"the answers fail",
       {System_call::read_some, fake_console, 1, Call_fault::io_error},
       "error in standard input",
       "the answers cannot be read, the device failed (an I/O error): type"
       " them at a console window, or give a sound file of them, then start"
       " copier again"},
  };
  for (const Cause_case& c : cases) {
    Fake_system system;
    system.files["in.dat"] = "a line\n";
    Failing_system planned(system, {c.fault});
    // The run asks for an answer, so that the console is read.
    system.console_input = "an answer\n";
    const Program asking = {
        copier.name,
        copier.description,
        copier.input,
        copier.output,
        [](std::istream& in, std::ostream& out, std::istream& answers,
           std::ostream&, Answers_end&, Columns) {
          std::string answer;
          std::getline(answers, answer);
          if (answers.bad()) return Run_end::answers_failed;
          out << in.rdbuf() << std::flush;
          if (out.bad()) return Run_end::output_failed;
          return in.bad() ? Run_end::input_failed : Run_end::normal;
        },
        copier.unanswered};
    EXPECT_EQ(run_console_program(planned, asking).status, 1) << c.what;
    EXPECT_EQ(system.console_output, c.message) << c.what;
    EXPECT_EQ(system.error_output, std::string("copier: ") + c.told + "\n")
        << c.what;
  }
}

// What a signal that ends the program would say, as the run reads its
// first line.
Fake_system* watched = nullptr;
std::string words_during_the_run;

Run_end watching_run(std::istream& input_file, std::ostream& output_file,
                     std::istream&, std::ostream&, Answers_end&, Columns) {
  words_during_the_run = watched->words_when_ended;
  output_file << input_file.rdbuf() << std::flush;
  return Run_end::normal;
}

constexpr Program keeping_copier = {
    copier.name,
    copier.description,
    copier.input,
    {{"out.dat", "error in out.dat", "out.dat fails\n"},
     nullptr,
     "out.bak",
     "out.tmp",
     "out.wip"},
    watching_run,
    copier.unanswered};

// Ctrl+C while the output is emptied would tell where its contents from
// before the run are kept; before the output is emptied, and once it is
// whole, nothing: nor where there was nothing to copy.
TEST(RunConsoleProgram, ASignalThatEndsTheRunTellsWhereTheCopyIsKept) {
  for (const bool earlier : {true, false}) {
    Fake_system system;
    watched = &system;
    system.files["in.dat"] = "a line\n";
    if (earlier) system.files["out.dat"] = "earlier\r\n";
    EXPECT_EQ(run_console_program(system, keeping_copier).status, 0);
    EXPECT_EQ(words_during_the_run,
              earlier ? "copier: out.bak holds out.dat as it was before this"
                        " run: copy out.bak to out.dat to have it back\n"
                      : "")
        << earlier;
    EXPECT_EQ(system.words_when_ended, "");
    EXPECT_EQ(system.words_when_ended_set, earlier ? 2 : 0);
    EXPECT_EQ(system.files.count("out.bak"), earlier ? 1u : 0u);
    if (earlier) {
      EXPECT_EQ(system.files["out.bak"], "earlier\r\n");
    }
    EXPECT_EQ(system.files.count("out.tmp"), 0u);
    EXPECT_EQ(system.files.count("out.wip"), 0u);
  }
}

namespace {

// A run that asks one answer for each line of its input, as the programs
// do, and copies the line.
Run_end asking_run(std::istream& in, std::ostream& out, std::istream& answers,
                   std::ostream&, Answers_end& ended, Columns) {
  std::string line;
  for (std::int64_t student = 1; std::getline(in, line); ++student) {
    std::string answer;
    std::getline(answers, answer);
    if (answers.bad()) return Run_end::answers_failed;
    note_answer(answers, answer.empty(), student, ended);
    out << line << '\n' << std::flush;
    if (out.bad()) return Run_end::output_failed;
  }
  return in.bad() ? Run_end::input_failed : Run_end::normal;
}

constexpr Program asking_copier = {copier.name,  copier.description,
                                   copier.input, keeping_copier.output,
                                   asking_run,   copier.unanswered};

}  // namespace

// After a failure that came once the output was emptied, a second line
// says what the output holds and what the copy holds, and where the disk is
// full, that room comes first; on a console that closes with the program,
// both lines are written before the key is asked for.
TEST(RunConsoleProgram, WhatEachFileHoldsIsToldBeforeTheKeyIsAsked) {
  const struct {
    const char* what;
    Planned_fault fault;
    const char* left;
  } cases[] = {
      {"a full disk at the second line",
       {System_call::write_some, "out.dat", 2, Call_fault::no_space},
       "out.dat holds some of this run's answers, up to student 2 at the"
       " most; out.bak holds the list as it was before this run: to have"
       " that back, make room on the disk, then copy out.bak to out.dat"},
      {"the list that fails after two lines",
       {System_call::read_some, "in.dat", 3, Call_fault::io_error},
       "out.dat holds this run's answers up to student 2; out.bak holds the"
       " list as it was before this run: to have that back, copy out.bak to"
       " out.dat"},
      {"the answers that fail at once",
       {System_call::read_some, fake_console, 1, Call_fault::io_error},
       "out.dat holds none of this run's answers; out.bak holds the list as"
       " it was before this run: to have that back, copy out.bak to"
       " out.dat"},
  };
  for (const auto& c : cases) {
    Fake_system system;
    system.files["in.dat"] = "one\ntwo\nthree\n";
    system.files["out.dat"] = "earlier\r\n";
    system.console_of_its_own = true;
    system.most_per_read = 4;
    system.console_input = "a\nb\nc\nk";
    Failing_system planned(system, {c.fault});
    EXPECT_EQ(run_console_program(planned, asking_copier).status, 1) << c.what;
    const std::string told = system.error_output;
    const std::size_t second = told.find('\n') + 1;
    EXPECT_EQ(told.substr(second), std::string("copier: ") + c.left + "\n")
        << c.what;
    // Answers that failed give no key: the pause is not seen to wait.
    if (c.fault.target == fake_console) continue;
    std::size_t last_told = 0;
    std::size_t key = 0;
    for (std::size_t at = 0; at < planned.log.size(); ++at) {
      const auto& [call, target] = planned.log[at];
      if (call == System_call::write_some && target == standard_error) {
        last_told = at;
      }
      if (call == System_call::read_some && target == fake_console) key = at;
    }
    EXPECT_LT(last_told, key) << c.what << ": a line told after the key";
  }
}

namespace {

std::string page_during_the_run;

Run_end page_watching_run(std::istream& input_file, std::ostream& output_file,
                          std::istream&, std::ostream&, Answers_end&, Columns) {
  page_during_the_run = watched->code_page;
  output_file << input_file.rdbuf() << std::flush;
  return Run_end::normal;
}

}  // namespace

// The console shows the names as the list was saved, for the run: the
// system's ANSI code page for a list of single bytes, UTF-8 for one saved
// as UTF-8; and it has its own back however the run ends, a refused list
// included.
TEST(RunConsoleProgram, TheConsolesCodePageIsTheListsForTheRun) {
  const struct {
    const char* list;
    const char* page;
    int status;
  } cases[] = {
      {"Ann\n", "ansi", 0},
      {"Jos\xe9\n", "ansi", 0},
      {"Jos\xc3\xa9\n", "utf-8", 0},
      {"Jos\xc3\xa9\nRen\xe9\n", "", 1},
  };
  for (const auto& c : cases) {
    Fake_system system;
    watched = &system;
    page_during_the_run.clear();
    system.files["in.dat"] = c.list;
    const Program watching = {copier.name,       copier.description,
                              copier.input,      copier.output,
                              page_watching_run, copier.unanswered};
    EXPECT_EQ(run_console_program(system, watching).status, c.status) << c.list;
    EXPECT_EQ(page_during_the_run, c.page) << c.list;
    EXPECT_EQ(system.code_page, "oem") << c.list;
    EXPECT_FALSE(system.code_page_changed) << c.list;
  }
}
