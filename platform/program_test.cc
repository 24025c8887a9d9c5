#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os_calls.h"

namespace {

// A run that copies its input file to its output file.
Run_end copy_run(std::istream& input_file, std::ostream& output_file,
                 std::istream&, std::ostream&) {
  output_file << input_file.rdbuf() << std::flush;
  return Run_end::normal;
}

constexpr Program copier = {"copier",
                            "Copies in.dat to out.dat.\n",
                            {"in.dat", "error in in.dat", "in.dat fails\n"},
                            {"out.dat", "error in out.dat", "out.dat fails\n"},
                            copy_run};

int run_copy(Fake_system& system) {
  return run_console_program(system, copier);
}

struct Close_case {
  const char* what;
  std::vector<Planned_fault> faults;
  int status;
  const char* console;
  bool paused;
};

// The rule in memory, on every build, wine and the sanitizers included; the
// real close and sync are failed with strace in syscalls_e2e and
// durability_e2e.
TEST(RunConsoleProgram, AFailingSyncOrCloseOfTheOutputIsReportedWithoutPause) {
  const Close_case cases[] = {
      {"no fault", {}, 0, "(pause)", true},
      {"the output's close",
       {{Fake_call::close, "out.dat", 1, Fake_fault::fails}},
       1,
       "error in out.dat",
       false},
      // Nothing of the input is lost.
      {"the input's close",
       {{Fake_call::close, "in.dat", 1, Fake_fault::fails}},
       0,
       "(pause)",
       true},
      {"the output's sync",
       {{Fake_call::sync, "out.dat", 1, Fake_fault::fails}},
       1,
       "error in out.dat",
       false},
  };
  for (const Close_case& c : cases) {
    Fake_system system;
    system.files["in.dat"] = "a line\n";
    system.faults = c.faults;
    EXPECT_EQ(run_copy(system), c.status) << c.what;
    EXPECT_EQ(system.console_output, c.console) << c.what;
    EXPECT_EQ(system.paused, c.paused) << c.what;
    EXPECT_EQ(system.files["out.dat"], "a line\r\n") << c.what;
    // The output alone is synced, once, after its last line.
    EXPECT_EQ(system.synced, "out.dat;") << c.what;
  }
}

// Whether the console is one of the data files cannot be told when the
// console's own identity cannot, or the names' cannot: the output's message,
// and no file touched.
TEST(RunConsoleProgram, FilesThatCannotBeToldApartAreNotTouched) {
  for (const bool console_only : {false, true}) {
    Fake_system system;
    system.files["in.dat"] = "a line\n";
    system.files["out.dat"] = "earlier\n";
    system.identity_unknown = !console_only;
    system.console_identity_unknown = console_only;
    EXPECT_EQ(run_copy(system), 1) << console_only;
    EXPECT_EQ(system.console_output, "error in out.dat") << console_only;
    EXPECT_EQ(system.files["out.dat"], "earlier\n") << console_only;
    EXPECT_EQ(system.calls.count({Fake_call::open, "in.dat"}), 0u)
        << console_only;
    EXPECT_FALSE(system.paused) << console_only;
  }
}

// Standard input that can never answer is known before any file is opened.
TEST(RunConsoleProgram, AConsoleThatCanNeverAnswerOpensNoFile) {
  Fake_system system;
  system.files["in.dat"] = "a line\n";
  system.console_cannot_answer = true;
  EXPECT_EQ(run_copy(system), 1);
  EXPECT_EQ(system.console_output, "error in standard input");
  EXPECT_EQ(system.files.count("out.dat"), 0u);
  EXPECT_EQ(system.calls.count({Fake_call::open, "in.dat"}), 0u);
  EXPECT_EQ(system.calls.count({Fake_call::open, "out.dat"}), 0u);
  EXPECT_FALSE(system.paused);
}

// A list that starts as UTF-16 text stops the run before the output is
// emptied; a UTF-8 mark is dropped.
TEST(RunConsoleProgram, TheInputsStartIsLookedAtBeforeTheOutputIsEmptied) {
  const struct {
    const char* start;
    int status;
    const char* console;
    const char* output;
  } cases[] = {
      {"\xff\xfe", 1, "error in in.dat", "earlier\n"},
      {"\xfe\xff", 1, "error in in.dat", "earlier\n"},
      {"\xef\xbb\xbf", 0, "(pause)", "a line\r\n"},
  };
  for (const auto& c : cases) {
    Fake_system system;
    system.files["in.dat"] = std::string(c.start) + "a line\n";
    system.files["out.dat"] = "earlier\n";
    EXPECT_EQ(run_copy(system), c.status) << c.console;
    EXPECT_EQ(system.console_output, c.console);
    EXPECT_EQ(system.files["out.dat"], c.output);
  }
}

}  // namespace
