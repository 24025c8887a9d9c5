#include "program.h"

#include <gtest/gtest.h>

#include <string>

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
  const char* failing_close;
  const char* failing_sync;
  int status;
  const char* console;
  bool paused;
};

TEST(RunConsoleProgram, AFailingSyncOrCloseOfTheOutputIsReportedWithoutPause) {
  const Close_case cases[] = {
      {"", "", 0, "(pause)", true},
      {"out.dat", "", 1, "error in out.dat", false},
      {"in.dat", "", 0, "(pause)", true},  // nothing of it is lost
      {"", "out.dat", 1, "error in out.dat", false},
  };
  for (const Close_case& c : cases) {
    reset_fake_system();
    Fake_system& system = fake_system();
    system.files["in.dat"] = "a line\n";
    system.failing_close = c.failing_close;
    system.failing_sync = c.failing_sync;
    const std::string what = std::string(c.failing_close) + c.failing_sync;
    EXPECT_EQ(run_copy(), c.status) << what;
    EXPECT_EQ(system.console_output, c.console) << what;
    EXPECT_EQ(system.paused, c.paused) << what;
    EXPECT_EQ(system.files["out.dat"], "a line\r\n") << what;
    // The output alone is synced, once, after its last line.
    EXPECT_EQ(system.synced, "out.dat;") << what;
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
