// Every call of the system and every allocation of a run failed in turn,
// through the whole program over the system in memory: each small scenario
// runs once without a fault, to learn its calls and allocations, then once
// for each of them and each way it can fail; after each run, what the files
// and the console hold is checked against the run without a fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clubroll_program.h"
#include "clubroll_run.h"
#include "fault_check.h"
#include "placement_program.h"
#include "placement_run.h"
#include "program_named.h"
#include "scenario_file.h"
#include "screen.h"

namespace {

struct Named_scenario {
  std::string what;
  Fault_scenario scenario;
  int status = 0;  // as the scenario file says
};

// A run that its scenario file says is refused, and is refused here too
// (a list that is no list), ends before any fault could change its end: the
// sweeps take the runs that end whole. Where the file's refusal rests on a
// file that the sweep does not lay down (a mark), the run ends whole here,
// and is swept.
bool refused_as_its_file_says(const Named_scenario& named,
                              const Fault_outcome& clean) {
  return named.status != 0 && clean.status == named.status;
}

// Every run of every scenario file, with the files that its scenario has
// laid down or left before it; a run with arguments opens no file, and the
// command line has its own sweep below.
std::vector<Named_scenario> runs_of_the_scenario_files() {
  std::vector<Named_scenario> runs;
  for (const Scenario& file :
       all_scenarios({{"pause", pause_line}, {"eol", "\n"}, {"version", ""}})) {
    std::map<std::string, std::string> files = file.files;
    for (std::size_t n = 0; n < file.steps.size(); ++n) {
      const Scenario_step& step = file.steps[n];
      const Program* program = program_named(step.program);
      if (program && step.arguments.empty()) {
        Fault_scenario scenario;
        scenario.program = program;
        scenario.input_data = files[program->input.name];
        scenario.output_exists = files.count(program->output.name) != 0;
        if (scenario.output_exists) {
          scenario.earlier_output = files[program->output.name];
        }
        scenario.answers = step.answers;
        runs.push_back({file.name + ", run " + std::to_string(n + 1), scenario,
                        step.status});
      }
      leave_files(step, files);
    }
  }
  return runs;
}

// On a terminal that the caller left where Enter sends a CR that nothing
// turns into a line end: the answers' line mode is held, and the pause
// takes its key in single keys, the rest of it in pieces. A file cannot
// say this: the end-to-end runner plays its files over pipes.
Fault_scenario on_a_terminal(const Program& program, std::string answers) {
  Fault_scenario scenario = of_two_students(program, std::move(answers));
  scenario.on_a_terminal = true;
  scenario.terminal.cr_read_as_lf = false;
  scenario.most_per_read = 2;
  return scenario;
}

// With the console's streams on pipes, which are compared with the data
// files by name.
Fault_scenario on_pipes(const Program& program, std::string answers) {
  Fault_scenario scenario = of_two_students(program, std::move(answers));
  scenario.console_on_pipes = true;
  return scenario;
}

// The scenario files' runs, two with the console on pipes and two on a
// terminal.
std::vector<Named_scenario> all_runs() {
  std::vector<Named_scenario> runs = runs_of_the_scenario_files();
  runs.push_back(
      {"placement, on pipes", on_pipes(placement_program, "11B\n11C\n")});
  runs.push_back({"clubroll, on pipes",
                  on_pipes(clubroll_program, "y\nmember\n01-01-01\nn\n")});
  runs.push_back({"placement, on a terminal",
                  on_a_terminal(placement_program, "11B\n11C\n\x1b[A")});
  runs.push_back(
      {"clubroll, on a terminal",
       on_a_terminal(clubroll_program, "y\nmember\n01-01-01\nn\nkey")});
  return runs;
}

const std::vector<Named_scenario>& scenarios() {
  static const std::vector<Named_scenario> runs = all_runs();
  return runs;
}

Fault_outcome run_in_memory(const Fault_scenario& scenario,
                            const std::vector<Planned_fault>& faults) {
  return run_with_faults(scenario, faults);
}

class FaultSweep : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    for (const auto& program : runs_) {
      std::printf("fault sweep: %zu runs of %s, %zu faults met\n",
                  program.second.runs, program.first.c_str(),
                  program.second.faults_met);
    }
  }
  static std::map<std::string, Sweep_count> runs_;
};

std::map<std::string, Sweep_count> FaultSweep::runs_;

TEST_F(FaultSweep, EveryCallFailedInEveryWay) {
  std::set<System_call> swept;
  for (const Named_scenario& named : scenarios()) {
    const Fault_scenario& scenario = named.scenario;
    const Fault_outcome clean = run_with_faults(scenario, {});
    if (refused_as_its_file_says(named, clean)) continue;
    ASSERT_EQ(clean.status, 0) << named.what;
    ASSERT_TRUE(clean.paused) << named.what;
    ASSERT_TRUE(clean.terminal_put_back) << named.what;
    for (const std::string& fault :
         sweep_calls(scenario, clean, run_in_memory, swept,
                     runs_[scenario.program->name])) {
      ADD_FAILURE() << named.what << ": " << fault;
    }
  }
  // A kind of call that no run met a fault of is swept by none.
  for (std::size_t call = 0; call < system_call_kinds; ++call) {
    EXPECT_EQ(swept.count(static_cast<System_call>(call)), 1u)
        << call_name(static_cast<System_call>(call))
        << " met no fault in any run";
  }
}

TEST_F(FaultSweep, EveryAllocationFailedInTurn) {
  for (const Named_scenario& named : scenarios()) {
    const Fault_scenario& scenario = named.scenario;
    const Fault_outcome clean = run_with_faults(scenario, {});
    if (refused_as_its_file_says(named, clean)) continue;
    ASSERT_EQ(clean.status, 0) << named.what;
    // A run makes some (the console's buffers, at least): a sweep of none
    // would prove nothing.
    ASSERT_GT(clean.allocations, 0u) << named.what;
    for (std::size_t k = 1; k <= clean.allocations; ++k) {
      const Fault_outcome faulted = run_with_faults(scenario, {}, k);
      ++runs_[scenario.program->name].runs;
      EXPECT_EQ(check_failed_allocation(scenario, clean, faulted, k), "")
          << named.what << ": allocation " << k << " of " << clean.allocations;
    }
  }
}

// Memory that stays exhausted from an allocation on: the run still ends,
// with what a single failure there gives, and never spins.
TEST_F(FaultSweep, MemoryExhaustedFromEachAllocationOn) {
  for (const Named_scenario& named : scenarios()) {
    const Fault_scenario& scenario = named.scenario;
    const Fault_outcome clean = run_with_faults(scenario, {});
    if (refused_as_its_file_says(named, clean)) continue;
    ASSERT_EQ(clean.status, 0) << named.what;
    for (std::size_t k = 1; k <= clean.allocations; ++k) {
      const Fault_outcome faulted = run_with_faults(scenario, {}, k, true);
      ++runs_[scenario.program->name].runs;
      EXPECT_EQ(check_failed_allocation(scenario, clean, faulted, k, true), "")
          << named.what << ": allocations from " << k << " of "
          << clean.allocations;
    }
  }
}

// The help and the version are written whole or not at all, and memory
// that runs out for them is a failure, not a success that shows nothing.
TEST_F(FaultSweep, EveryAllocationOfTheCommandLineFailedInTurn) {
  for (const Program* program : {&placement_program, &clubroll_program}) {
    for (const char* argument : {"--help", "--version", "--bogus"}) {
      const Fault_outcome clean = answer_with_faults(*program, argument);
      const std::string what = std::string(program->name) + " " + argument;
      ASSERT_EQ(clean.status, argument[2] == 'b' ? 2 : 0) << what;
      ASSERT_GT(clean.allocations, 0u) << what;
      for (std::size_t k = 1; k <= clean.allocations; ++k) {
        const Fault_outcome faulted = answer_with_faults(*program, argument, k);
        ++runs_[program->name].runs;
        EXPECT_EQ(faulted.status, clean.status == 0 ? 1 : clean.status)
            << what << ", allocation " << k;
        EXPECT_TRUE(faulted.console.empty()) << what << ", allocation " << k;
        EXPECT_TRUE(faulted.output.empty() || faulted.output == clean.output)
            << what << ", allocation " << k;
      }
    }
  }
}

}  // namespace
