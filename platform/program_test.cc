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

struct Close_case {
  const char* failing_close;
  int status;
  const char* console;
  bool paused;
};

TEST(RunConsoleProgram, AFailingCloseOfTheOutputIsReportedWithoutPause) {
  const Close_case cases[] = {
      {"", 0, "(pause)", true},
      {"out.dat", 1, "error in out.dat", false},
      {"in.dat", 0, "(pause)", true},  // nothing of it is lost
  };
  for (const Close_case& c : cases) {
    reset_fake_system();
    Fake_system& system = fake_system();
    system.files["in.dat"] = "a line\n";
    system.failing_close = c.failing_close;
    int status = run_console_program({"in.dat", "error in in.dat"},
                                     {"out.dat", "error in out.dat"}, copy_run);
    EXPECT_EQ(status, c.status) << c.failing_close;
    EXPECT_EQ(system.console_output, c.console) << c.failing_close;
    EXPECT_EQ(system.paused, c.paused) << c.failing_close;
    EXPECT_EQ(system.files["out.dat"], "a line\r\n") << c.failing_close;
  }
}

}  // namespace
