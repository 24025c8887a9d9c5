#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os_calls.h"

namespace {

// A run that copies its input file to its output file.
int copy_run(std::istream& input_file, std::ostream& output_file, std::istream&,
             std::ostream&) {
  output_file << input_file.rdbuf() << std::flush;
  return 0;
}

int run_copy() {
  return run_console_program({"in.dat", "error in in.dat"},
                             {"out.dat", "error in out.dat"}, copy_run);
}

struct Close_case {
  const char* what;
  std::vector<Planned_fault> faults;
  int status;
  const char* console;
  bool paused;
};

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
    reset_fake_system();
    Fake_system& system = fake_system();
    system.files["in.dat"] = "a line\n";
    system.faults = c.faults;
    EXPECT_EQ(run_copy(), c.status) << c.what;
    EXPECT_EQ(system.console_output, c.console) << c.what;
    EXPECT_EQ(system.paused, c.paused) << c.what;
    EXPECT_EQ(system.files["out.dat"], "a line\r\n") << c.what;
    // The output alone is synced, once, after its last line.
    EXPECT_EQ(system.synced, "out.dat;") << c.what;
  }
}

TEST(RunConsoleProgram, FilesThatCannotBeToldApartAreNotTouched) {
  reset_fake_system();
  Fake_system& system = fake_system();
  system.files["in.dat"] = "a line\n";
  system.files["out.dat"] = "earlier\n";
  system.identity_unknown = true;
  EXPECT_EQ(run_copy(), 1);
  EXPECT_EQ(system.console_output, "error in out.dat");
  EXPECT_EQ(system.files["out.dat"], "earlier\n");
  EXPECT_FALSE(system.paused);
}

}  // namespace
