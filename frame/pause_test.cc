// The console's terminal over a terminal in memory: the answers' line mode
// and the pause, each of their decisions, and every way the terminal's
// calls can fail. The tmux cases of console_e2e show the same on a real
// terminal, with its signals.
#include "pause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "failing_system.h"
#include "fake_system.h"
#include "screen.h"

namespace {

using Modes = System::Terminal_modes;

std::size_t calls_of(const Failing_system& system, System_call call) {
  auto found = system.calls.find({call, fake_console});
  return found == system.calls.end() ? 0 : found->second;
}

Modes modes(bool line_mode, bool cr_read_as_lf, bool cr_dropped = false,
            bool lf_read_as_cr = false, bool echo = true) {
  Modes made;
  made.line_mode = line_mode;
  made.cr_read_as_lf = cr_read_as_lf;
  made.cr_dropped = cr_dropped;
  made.lf_read_as_cr = lf_read_as_cr;
  made.echo = echo;
  return made;
}

// Enter ends an answer whatever the caller left, and only what that takes
// changes: a terminal without echo stays so. A terminal where Enter already
// ends a line is not touched at all.
TEST(LineMode, EnterEndsAnAnswerOnAnyTerminalAndNothingElseChanges) {
  const struct {
    const char* what;
    Modes callers;
    bool changed;
  } cases[] = {
      {"Enter already ends a line", modes(true, true), false},
      {"-icrnl", modes(true, false), true},
      {"igncr", modes(true, true, true), true},
      {"inlcr", modes(true, true, false, true), true},
      {"raw, without echo", modes(false, false, false, false, false), true},
  };
  for (const auto& c : cases) {
    Fake_system system;
    Failing_system counted(system);
    system.console_is_terminal = true;
    system.terminal = c.callers;
    {
      Line_mode held(counted, 0);
      EXPECT_EQ(calls_of(counted, System_call::set_terminal_modes),
                c.changed ? 1u : 0u)
          << c.what;
      Modes expected = c.callers;
      if (c.changed) expected = modes(true, true, false, false, c.callers.echo);
      expected.fewest_bytes = c.callers.fewest_bytes;
      EXPECT_TRUE(same_modes(system.terminal, expected)) << c.what;
      EXPECT_EQ(system.modes_kept, c.changed) << c.what;
    }
    EXPECT_TRUE(same_modes(system.terminal, c.callers)) << c.what;
    EXPECT_FALSE(system.modes_kept) << c.what;
  }
}

// A terminal whose modes cannot be read, kept or set keeps the caller's,
// and nothing is left kept, from then on; an input that is no terminal is
// not asked.
TEST(LineMode, ATerminalThatRefusesItsModesKeepsTheCallers) {
  for (System_call refused :
       {System_call::terminal_modes, System_call::keep_terminal_modes,
        System_call::set_terminal_modes}) {
    Fake_system system;
    system.console_is_terminal = true;
    system.terminal = modes(true, false);
    Failing_system planned(system,
                           {{refused, fake_console, 1, Call_fault::fails}});
    {
      Line_mode held(planned, 0);
      // Nothing is held for the rest of the run, handlers and all.
      EXPECT_FALSE(system.modes_kept) << call_name(refused);
    }
    EXPECT_TRUE(same_modes(system.terminal, modes(true, false)));
    EXPECT_FALSE(system.modes_kept);
  }
  Fake_system pipe;
  Failing_system counted(pipe);
  { Line_mode held(counted, 0); }
  // A pipe's modes are asked for, which fails, and nothing more.
  EXPECT_EQ(counted.log.size(), 1u);
  EXPECT_EQ(calls_of(counted, System_call::terminal_modes), 1u);
}

// What a pause on a terminal did: the console shown, what was read in
// single keys and what was left.
struct Paused {
  std::string screen;
  std::vector<Modes> modes_at_read;
  std::string left;
  std::string discarded;
  Modes terminal;
  bool modes_kept;
};

// A console in memory under the layer that counts its calls, and fails
// those that a case plans.
struct Counted_console {
  Fake_system model;
  Failing_system planned{model};
};

// Reads the answer lines `answers` through the console, then pauses.
Paused pause_after(Counted_console& counted, std::size_t answers) {
  const Fake_system& system = counted.model;
  {
    Console console(counted.planned);
    std::string line;
    for (std::size_t i = 0; i < answers; ++i) std::getline(console.in(), line);
    console.pause();
  }
  return {system.console_output, system.modes_at_read, system.console_left(),
          system.discarded,      system.terminal,      system.modes_kept};
}

void terminal_typing(Counted_console& counted, const std::string& typed) {
  counted.model.console_is_terminal = true;
  counted.model.console_input = typed;
}

bool single_keys(const Modes& read_in) {
  return !read_in.line_mode && !read_in.echo && read_in.fewest_bytes == 1;
}

// One key ends the pause, read in single keys without echo; the rest of its
// sequence, which may come in pieces, and what was typed after it are
// thrown away, and the caller's modes come back.
TEST(ThePause, OneKeyEndsItAndTheRestOfWhatWasTypedGoes) {
  const struct {
    const char* what;
    std::string typed;
    std::string typed_later;  // after the key, while the pause waits
    std::size_t most_per_read;
  } cases[] = {
      {"a letter", "q", "", 64},
      {"an arrow in pieces", "\x1b[", "A", 1},
      {"a paste of lines", "pasted\nli", "nes\n", 4},
  };
  for (const auto& c : cases) {
    Counted_console system_counted;
    Fake_system& system = system_counted.model;
    terminal_typing(system_counted, c.typed);
    system.typed_later = c.typed_later;
    system.most_per_read = c.most_per_read;
    const Paused paused = pause_after(system_counted, 0);
    EXPECT_EQ(paused.screen, pause_line) << c.what;
    ASSERT_FALSE(paused.modes_at_read.empty()) << c.what;
    EXPECT_TRUE(single_keys(paused.modes_at_read.front())) << c.what;
    EXPECT_EQ(paused.left, "") << c.what;
    EXPECT_TRUE(same_modes(paused.terminal, Modes{})) << c.what;
    EXPECT_FALSE(paused.modes_kept) << c.what;
    EXPECT_EQ(
        calls_of(system_counted.planned, System_call::discard_typed_ahead), 1u)
        << c.what;
  }
}

// Each way a call of the pause can fail: the pause still ends at one key
// or line, shows the same, and leaves nothing kept. Modes that cannot be
// read or set leave the key to be read as the terminal stands (a line);
// modes that cannot be put back stay as the failure left them.
TEST(ThePause, EachFailingCallOfTheTerminalStillEndsIt) {
  const struct {
    const char* what;
    Planned_fault fault;
    bool read_in_single_keys;
    bool put_back;
    std::string left;
  } cases[] = {
      {"modes that cannot be read",
       {System_call::terminal_modes, fake_console, 2, Call_fault::fails},
       false,
       true,
       "ab\n"},
      {"modes that cannot be kept",
       {System_call::keep_terminal_modes, fake_console, 1, Call_fault::fails},
       false,
       true,
       "ab\n"},
      {"modes that cannot be set",
       {System_call::set_terminal_modes, fake_console, 1, Call_fault::fails},
       false,
       true,
       "ab\n"},
      {"modes that cannot be set back",
       {System_call::put_back_terminal_modes, fake_console, 1,
        Call_fault::fails},
       true,
       false,
       ""},
      {"an interrupted wait for the rest",
       {System_call::read_within, fake_console, 1, Call_fault::interrupted},
       true,
       true,
       ""},
      {"a wait for the rest that fails",
       {System_call::read_within, fake_console, 1, Call_fault::io_error},
       true,
       true,
       ""},
      {"what was typed ahead that cannot be thrown away",
       {System_call::discard_typed_ahead, fake_console, 1, Call_fault::fails},
       true,
       true,
       ""},
  };
  for (const auto& c : cases) {
    Counted_console system_counted;
    Fake_system& system = system_counted.model;
    terminal_typing(system_counted,
                    "k"
                    "ab\n"
                    "cd\n");
    system.most_per_read = 1;
    system_counted.planned.faults = {c.fault};
    const Paused paused = pause_after(system_counted, 0);
    EXPECT_EQ(paused.screen, pause_line) << c.what;
    ASSERT_FALSE(paused.modes_at_read.empty()) << c.what;
    EXPECT_EQ(single_keys(paused.modes_at_read.front()), c.read_in_single_keys)
        << c.what;
    EXPECT_EQ(same_modes(paused.terminal, Modes{}), c.put_back) << c.what;
    // A put back that fails never reached the terminal below, which still
    // keeps them: it was asked once, as every other case asks it.
    if (c.fault.call != System_call::put_back_terminal_modes) {
      EXPECT_FALSE(paused.modes_kept) << c.what;
    }
    // A wait that ends early throws away the rest at once instead; a key
    // read as a line takes its line, "k" in pieces of one byte here.
    if (!c.read_in_single_keys) {
      EXPECT_EQ(paused.left, "ab\ncd\n") << c.what;
    } else if (c.fault.call != System_call::discard_typed_ahead) {
      EXPECT_EQ(paused.left, "") << c.what;
    }
  }
}

// A terminal that hung up ends the key's read at once: nothing is waited
// for or thrown away, and the modes come back.
TEST(ThePause, ATerminalThatHungUpEndsIt) {
  Counted_console system_counted;
  terminal_typing(system_counted, "");
  const Paused paused = pause_after(system_counted, 0);
  EXPECT_EQ(paused.screen, pause_line);
  EXPECT_EQ(calls_of(system_counted.planned, System_call::read_within), 0u);
  EXPECT_EQ(calls_of(system_counted.planned, System_call::discard_typed_ahead),
            0u);
  EXPECT_TRUE(same_modes(paused.terminal, Modes{}));
}

// An input that ended before the pause (its end, or a byte 26 after the
// last answer) gives no key: no mode is set and nothing is read.
TEST(ThePause, AnInputThatEndedGivesNoKeyToWaitFor) {
  for (const std::string typed : {"11B\n", "11B\n\x1a"}) {
    Counted_console system_counted;
    Fake_system& system = system_counted.model;
    terminal_typing(system_counted, typed);
    {
      Console console(system_counted.planned);
      std::string line;
      while (std::getline(console.in(), line)) {
      }
      console.in().clear();
      const std::size_t reads = system.modes_at_read.size();
      console.pause();
      EXPECT_EQ(system.modes_at_read.size(), reads) << typed.size();
    }
    EXPECT_EQ(calls_of(system_counted.planned, System_call::set_terminal_modes),
              0u)
        << typed.size();
    EXPECT_EQ(system.console_output, pause_line);
  }
}

// A key typed before the pause, already read with the last answer, ends it
// with the rest of its line, which is thrown away; on a pipe or a file the
// pause takes one byte, and nothing of the terminal is asked.
TEST(ThePause, AKeyTypedAheadOrAByteOfAPipeEndsIt) {
  Counted_console raw_counted;
  Fake_system& raw = raw_counted.model;
  terminal_typing(raw_counted, "11B\nk and more\n");
  raw.terminal = modes(false, false);  // raw, and line mode refused
  raw_counted.planned.faults = {
      {System_call::set_terminal_modes, fake_console, 1, Call_fault::fails}};
  const Paused typed_ahead = pause_after(raw_counted, 1);
  EXPECT_EQ(typed_ahead.screen, pause_line);
  EXPECT_EQ(calls_of(raw_counted.planned, System_call::discard_typed_ahead),
            1u);
  EXPECT_EQ(calls_of(raw_counted.planned, System_call::read_within), 0u);

  Counted_console pipe_counted;
  Fake_system& pipe = pipe_counted.model;
  pipe.console_input = "11B\nkey";
  pipe.most_per_read = 4;
  const Paused piped = pause_after(pipe_counted, 1);
  EXPECT_EQ(piped.screen, pause_line);
  EXPECT_EQ(piped.left, "");  // the pause's byte came with its read
  EXPECT_EQ(calls_of(pipe_counted.planned, System_call::set_terminal_modes),
            0u);
  EXPECT_EQ(calls_of(pipe_counted.planned, System_call::discard_typed_ahead),
            0u);
}

// Where the system pauses its own way (Windows' command interpreter), the
// frame shows no prompt of its own and reads nothing.
TEST(ThePause, ASystemThatPausesItsOwnWayIsLeftToIt) {
  Counted_console system_counted;
  Fake_system& system = system_counted.model;
  terminal_typing(system_counted, "k");
  system.has_own_pause = true;
  const Paused paused = pause_after(system_counted, 0);
  EXPECT_EQ(paused.screen, "(pause)");
  EXPECT_EQ(paused.left, "k");
}

}  // namespace
