// Runs a whole program over the system in memory with planned faults, and
// checks what it left against the same run without them: what the sweep of
// every fault and the fuzz targets of faults share.
#ifndef TESTS_FAULT_CHECK_H_
#define TESTS_FAULT_CHECK_H_

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fake_system.h"
#include "planned_fault.h"
#include "program_description.h"

// What a run starts from.
struct Fault_scenario {
  const Program* program;
  std::string input_data;
  std::string answers;
  bool output_exists = false;
  std::string earlier_output;
  std::size_t most_per_read = static_cast<std::size_t>(-1);
  // The console's streams are pipes, compared with the data files.
  bool console_on_pipes = false;
  // The console is a terminal, left by the caller in these modes.
  bool on_a_terminal = false;
  System::Terminal_modes terminal;
};

// What a run left.
struct Fault_outcome {
  int status = 0;
  std::string input;
  std::string output;
  std::string console;
  bool paused = false;
  // The output's kept copy, where there is one, whether the file it is
  // made under was left, and whether the output's mark was.
  bool kept_exists = false;
  std::string kept;
  bool made_left = false;
  bool mark_left = false;
  // Why the run failed, as the frame tells it.
  Status cause;
  // The terminal is in the caller's modes again, and none are kept.
  bool terminal_put_back = true;
  std::map<std::pair<System_call, std::string>, std::size_t> calls;
  std::vector<std::pair<System_call, std::string>> log;
  std::size_t allocations = 0;
  // For each allocation, how many system calls came before it.
  std::vector<std::size_t> calls_before_allocation;
};

// A way for a kind of call to fail, and whether a run bears it unchanged.
struct Failure_mode {
  Call_fault fault;
  bool changes_nothing;
};

// The ways that fit a kind of call.
const std::vector<Failure_mode>& failure_modes_of(System_call call);

// Each way of failing by its name, as a failure names it.
const char* fault_name(Call_fault fault);

// The plans for the nth call of a kind on a target: each way it can fail;
// and the calls that only a fault makes, failing after it: for a read or a
// write that finds its descriptor not ready, the wait; for a write that
// fails, the cut back to the last whole line.
std::vector<std::vector<Planned_fault>> plans_for(System_call call,
                                                  const std::string& target,
                                                  std::size_t nth);

// A scenario of the two sample students, Ann's and Bob's lines, with
// `answers`.
Fault_scenario of_two_students(const Program& program, std::string answers);

// A run of a scenario with planned faults, on some system.
using Fault_runner = Fault_outcome (*)(
    const Fault_scenario& scenario, const std::vector<Planned_fault>& faults);

// What a sweep made: its runs, and the planned faults that those runs met
// (a fault planned for a call that a run never made is not met).
struct Sweep_count {
  std::size_t runs = 0;
  std::size_t faults_met = 0;
};

// Fails every call that the clean run made, in every way of plans_for(),
// each run by `run` and checked by check_faults(); returns what did not
// hold, a line for each run, adds the kinds of call failed to `swept` and
// adds to `count`.
std::vector<std::string> sweep_calls(const Fault_scenario& scenario,
                                     const Fault_outcome& clean,
                                     Fault_runner run,
                                     std::set<System_call>& swept,
                                     Sweep_count& count);

// Runs the scenario with `faults`, and with allocation number
// `failing_allocation` failing (0: none), and every later one too when
// memory `stays_exhausted`.
Fault_outcome run_with_faults(const Fault_scenario& scenario,
                              const std::vector<Planned_fault>& faults,
                              std::size_t failing_allocation = 0,
                              bool stays_exhausted = false);

// Answers the command line `program --argument` on a system in memory,
// with allocation number `failing_allocation` failing (0: none); what it
// showed is the outcome's console, what went to standard error its output.
Fault_outcome answer_with_faults(const Program& program, const char* argument,
                                 std::size_t failing_allocation = 0);

// Checks a run with `faults` (each fitting its call) against the clean run;
// returns what does not hold, or "" when all does.
std::string check_faults(const Fault_scenario& scenario,
                         const Fault_outcome& clean,
                         const Fault_outcome& faulted,
                         const std::vector<Planned_fault>& faults);

// The same for a run whose allocation number `failing` failed (and every
// one after it, when `stays_exhausted`).
std::string check_failed_allocation(const Fault_scenario& scenario,
                                    const Fault_outcome& clean,
                                    const Fault_outcome& faulted,
                                    std::size_t failing,
                                    bool stays_exhausted = false);

#endif  // TESTS_FAULT_CHECK_H_
