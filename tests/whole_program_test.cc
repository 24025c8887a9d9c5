// Both programs whole, as their main runs them, over a system in memory:
// the real program frame and file layer, for every scenario file and on a
// disk that fills up.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "clubroll_program.h"
#include "failing_system.h"
#include "fake_system.h"
#include "fault_check.h"
#include "placement_program.h"
#include "program_frame.h"
#include "program_named.h"
#include "sample_students.h"
#include "scenario_file.h"
#include "screen.h"
#include "text_output.h"
#include "version.h"

namespace {

using sample_students::ann;
using sample_students::bob;
using sample_students::placed_ann;
using sample_students::placed_bob;

// The bytes of the mark that a run keeps beside its new output while it
// writes it: as a run whose first answer fails leaves it.
std::size_t mark_size(const Program& program, const std::string& input) {
  Fake_system system;
  system.files[program.input.name] = input;
  Failing_system failing(system, {{System_call::read_some, fake_console, 1,
                                   Call_fault::io_error, 1}});
  run_console_program(failing, program);
  return system.files.at(program.output.marked_as).size();
}

// Runs `program` on `input` with `answers` over a disk with room for the
// input, the output's mark and `room` bytes more.
Program_end run_on_a_small_disk(Fake_system& system, const Program& program,
                                const std::string& input,
                                const std::string& answers, std::size_t room) {
  system.files[program.input.name] = input;
  system.console_input = answers;
  system.capacity = input.size() + mark_size(program, input) + room;
  return run_console_program(system, program);
}

// A disk that fills up while the second line is written: the file keeps the
// first line whole, and nothing of the second, however many writes that
// line took. This side holds the logic of taking a line back, on every
// build (under wine and the sanitizers too) and byte by byte of the room
// left; durability_e2e.DiskFillsUp holds the same answers (a short one and one
// of three buffers and 3392 bytes more) against a real file-size limit.
TEST(OnAFullDisk, KeepsWholeLinesOnlyThroughTheFileLayer) {
  struct Case {
    const Program& program;
    std::string input;
    std::string answers_before;  // the second line's long answer
    std::string answers_after;
    std::string first_line;
    std::string console_end;
  };
  const Case cases[] = {
      {placement_program, ann + "\r\n" + bob + "\r\n" + ann + "\r\n", "11B\n",
       "\n13D\n", ann.substr(0, 25) + "11B\r\n", "(3char) error in uclass.dat"},
      {clubroll_program,
       placed_ann + "\r\n" + placed_bob + "\r\n" + placed_ann + "\r\n",
       "y\nm\n1\ny\n", "\n2\ny\nm\n3\n", placed_ann + "M         1       \r\n",
       "-------------\r\nerror in librarydat"},
  };
  // (the second line's answer, the room beyond the first line)
  // A long answer takes three writes of the output's buffer and more.
  const std::size_t buffer = Text_output_buf::default_capacity;
  const std::pair<std::string, std::size_t> lines[] = {
      {"m", 10}, {std::string(3 * buffer + 3392, 'x'), buffer + 34464}};
  for (const Case& c : cases) {
    for (const auto& line : lines) {
      const std::string what = std::string(c.program.name) + ", " +
                               std::to_string(line.first.size()) + " bytes";
      Fake_system system;
      const Program_end end =
          run_on_a_small_disk(system, c.program, c.input,
                              c.answers_before + line.first + c.answers_after,
                              c.first_line.size() + line.second);
      EXPECT_EQ(end.status, 1) << what;
      // The frame knows it for a full disk, though no screen shows it.
      EXPECT_EQ(end.at_fault, &c.program.output) << what;
      EXPECT_EQ(end.cause.error, ENOSPC) << what;
      EXPECT_EQ(system.files[c.program.output.name], c.first_line) << what;
      EXPECT_TRUE(ends_with(system.console_output, c.console_end)) << what;
      EXPECT_FALSE(ended_at_the_pause(system.console_output)) << what;
    }
  }
}

// A disk with room for one byte of the first line: the file is left empty,
// not one byte long.
TEST(OnAFullDisk, AFirstLineThatFailsLeavesTheFileEmpty) {
  Fake_system system;
  EXPECT_EQ(
      run_on_a_small_disk(system, placement_program, ann + "\r\n", "11B\n", 1)
          .status,
      1);
  EXPECT_EQ(system.files["uclass.dat"], "");
  EXPECT_TRUE(ends_with(system.console_output, "(3char) error in uclass.dat"));
}

// Every scenario file that the end-to-end suites play against the built
// programs, played here over the system in memory: what each run shows, on
// standard output and standard error, the files it leaves and its status.
// On every build (under wine and the sanitizers too), as the files say.
TEST(EveryScenario, RunsInMemoryAsOnTheRealSystem) {
  const Placeholders placeholders = {{"pause", pause_line},
                                     {"eol", "\n"},
                                     {"version", school_records_version}};
  const std::vector<Scenario> scenarios = all_scenarios(placeholders);
  ASSERT_FALSE(scenarios.empty());
  for (const Scenario& scenario : scenarios) {
    std::map<std::string, std::string> files = scenario.files;
    for (std::size_t n = 0; n < scenario.steps.size(); ++n) {
      const Scenario_step& step = scenario.steps[n];
      const std::string what = scenario.name + ", run " + std::to_string(n + 1);
      const Program* program = program_named(step.program);
      ASSERT_NE(program, nullptr) << what;
      Fake_system system;
      system.files = files;
      system.console_input = step.answers;
      std::vector<const char*> argv = {program->name};
      for (const std::string& argument : step.arguments) {
        argv.push_back(argument.c_str());
      }
      const int status = program_main(system, static_cast<int>(argv.size()),
                                      argv.data(), *program);
      EXPECT_EQ(system.console_output, step.screen) << what;
      if (step.error_screen) {
        EXPECT_EQ(system.error_output, *step.error_screen) << what;
      }
      EXPECT_EQ(status, step.status) << what;
      leave_files(step, files);
      EXPECT_EQ(system.files, files) << what;
      files = system.files;
    }
  }
}

}  // namespace
