// The scenario files of tests/scenarios, which the end-to-end runner plays
// against the built programs (tests/scenario.py tells their format), read
// here for the runs in memory and the fault sweep. The files, and the
// samples that they name, are built into the test itself, so that an
// emulator that does not see the source tree runs them too.
#ifndef TESTS_SCENARIO_FILE_H_
#define TESTS_SCENARIO_FILE_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

// One run of a scenario and what it must leave.
struct Scenario_step {
  std::string program;
  std::vector<std::string> arguments;
  bool console_open = false;  // a console input that never ends
  std::string answers;
  std::string screen;
  std::optional<std::string> error_screen;  // standard error, where given
  // What each file named holds after the run; nullopt for one gone.
  std::map<std::string, std::optional<std::string>> after;
  int status = 0;
};

// Changes `files` (name: contents) to what the folder holds after `step`.
void leave_files(const Scenario_step& step,
                 std::map<std::string, std::string>& files);

struct Scenario {
  std::string name;  // its path under tests/scenarios
  std::map<std::string, std::string> files;
  std::vector<Scenario_step> steps;
};

// What the placeholders stand for: {pause}, {eol} and {version}.
using Placeholders = std::map<std::string, std::string>;

// Every scenario file, parsed with `placeholders`, in the order of their
// paths. A file that breaks the format stops the test with its place.
std::vector<Scenario> all_scenarios(const Placeholders& placeholders);

// Parses one scenario file; throws std::runtime_error with the place of a
// fault in its format.
Scenario parse_scenario(const std::string& name, const std::string& text,
                        const Placeholders& placeholders);

#endif  // TESTS_SCENARIO_FILE_H_
