// Every call of the system and every allocation of a run failed in turn,
// through the whole program over the system in memory: each small scenario
// runs once without a fault, to learn its calls and allocations, then once
// for each of them and each way it can fail; after each run, what the files
// and the console hold is checked against the run without a fault.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "answer.h"
#include "clubroll_run.h"
#include "failing_allocator.h"
#include "fake_os_calls.h"
#include "placement_run.h"
#include "program.h"

namespace {

struct Program {
  Data_file input;
  Data_file output;
  File_run run;
};

const Program placement = {{"class.dat", class_file_error},
                           {"uclass.dat", uclass_write_error},
                           run_placement};
const Program clubroll = {{"uclass.dat", uclass_read_error},
                          {"library.dat", library_file_error},
                          run_clubroll};

struct Scenario {
  const char* what;
  const Program& program;
  std::string input_data;
  std::string answers;
  const char* earlier_output;  // what the output held before; none: nullptr
};

const std::string ann = "S042Ann Smith           F10A";
const std::string bob = "S043Bob Jones           M10B";
const std::string two = ann + "\r\n" + bob + "\r\n";
const std::string long_answer(40, 'x');  // longer than a string keeps inline
// A line longer than the output's buffer, which goes out in two writes.
const std::string longer_than_a_buffer(70000, 'x');

const Scenario scenarios[] = {
    {"placement, two students", placement, two, "11B\n11C\n", nullptr},
    {"placement, answers that end early", placement, two, "11B", nullptr},
    {"placement, a byte 26 in the answers", placement, two,
     "11B\n\x1a"
     "12C\n",
     nullptr},
    {"placement, an output that exists", placement, two, "11B\n11C\n",
     "S001Earlier run         M09Z\r\n"},
    {"placement, long answers", placement, two,
     long_answer + "\n" + long_answer + "\n", nullptr},
    {"placement, a line longer than a buffer", placement, two,
     "11B\n" + longer_than_a_buffer + "\n", nullptr},
    {"clubroll, one enrolled", clubroll, two, "y\nmember\n01-01-01\nn\n",
     nullptr},
    {"clubroll, answers that end early", clubroll, two, "y\nmember\n", nullptr},
    {"clubroll, a byte 26 in the answers", clubroll, two,
     "y\nm\n1\x1a\ny\nm\n2\n", nullptr},
    {"clubroll, an output that exists", clubroll, two,
     "y\nmember\n01-01-01\ny\nchairman\n02-02-02\n", "earlier\r\n"},
    {"clubroll, long answers", clubroll, two,
     "y\n" + long_answer + "\n" + long_answer + "\nn\n", nullptr},
    {"clubroll, a line longer than a buffer", clubroll, two,
     "y\nm\n1\ny\n" + longer_than_a_buffer + "\n2\n", nullptr},
};

struct Outcome {
  int status = 0;
  std::string input;
  std::string output;
  bool output_exists = false;
  std::string console;
  bool paused = false;
  std::map<std::pair<Fake_call, std::string>, std::size_t> calls;
  std::vector<std::pair<Fake_call, std::string>> log;
  std::vector<std::size_t> calls_before_allocation;
};

Outcome run(const Scenario& s, const std::vector<Planned_fault>& faults,
            std::size_t failing_allocation = 0) {
  reset_fake_system();
  Fake_system& system = fake_system();
  system.files[s.program.input.name] = s.input_data;
  if (s.earlier_output) system.files[s.program.output.name] = s.earlier_output;
  system.console_input = s.answers;
  system.faults = faults;
  failing_allocator::start(failing_allocation);
  Outcome o;
  o.status =
      run_console_program(s.program.input, s.program.output, s.program.run);
  failing_allocator::stop();
  o.calls_before_allocation = failing_allocator::calls_before_each();
  o.input = system.files[s.program.input.name];
  o.output_exists = system.files.count(s.program.output.name) != 0;
  o.output = o.output_exists ? system.files[s.program.output.name] : "";
  o.console = system.console_output;
  o.paused = system.paused;
  o.calls = system.calls;
  o.log = system.log;
  return o;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// True when `output` is the first whole lines of `full`.
bool first_whole_lines_of(const std::string& output, const std::string& full) {
  return full.compare(0, output.size(), output) == 0 &&
         (output.empty() || ends_with(output, "\r\n"));
}

// The ways each kind of call can fail, and whether the run bears them.
struct Way {
  Fake_fault fault;
  bool borne;
};

std::vector<Way> ways_for(Fake_call call) {
  switch (call) {
    case Fake_call::open:
    case Fake_call::truncate:
    case Fake_call::sync:
    case Fake_call::close:
      return {{Fake_fault::fails, false}};
    case Fake_call::lock:
      return {{Fake_fault::lock_held, false}, {Fake_fault::no_locks, true}};
    case Fake_call::read:
      return {{Fake_fault::interrupted, true},
              {Fake_fault::not_ready, true},
              {Fake_fault::io_error, false}};
    case Fake_call::write:
      return {{Fake_fault::interrupted, true},
              {Fake_fault::not_ready, true},
              {Fake_fault::short_write, true},
              {Fake_fault::no_space, false},
              {Fake_fault::io_error, false}};
  }
  return {};
}

const char* call_name(Fake_call call) {
  static const char* const names[] = {"open",     "lock", "read", "write",
                                      "truncate", "sync", "close"};
  return names[static_cast<int>(call)];
}

class FaultSweep : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    std::printf("fault sweep: %zu runs of placement, %zu of clubroll\n",
                runs_["placement"], runs_["clubroll"]);
  }
  static std::map<std::string, std::size_t> runs_;
};

std::map<std::string, std::size_t> FaultSweep::runs_;

// The message of a failure of `target`.
std::string message_of(const Scenario& s, const std::string& target) {
  if (target == s.program.input.name) return s.program.input.error;
  if (target == s.program.output.name) return s.program.output.error;
  return console_read_error;
}

void check_stopped(const Scenario& s, const Outcome& clean, const Outcome& o,
                   const std::string& where) {
  EXPECT_EQ(o.status, 1) << where;
  EXPECT_FALSE(o.paused) << where;
  const bool untouched =
      s.earlier_output ? o.output == s.earlier_output : o.output.empty();
  EXPECT_TRUE(untouched || first_whole_lines_of(o.output, clean.output))
      << where << "\noutput: " << o.output;
}

TEST_F(FaultSweep, EveryCallFailedInEveryWay) {
  for (const Scenario& s : scenarios) {
    const std::string program =
        &s.program == &placement ? "placement" : "clubroll";
    const Outcome clean = run(s, {});
    ASSERT_EQ(clean.status, 0) << s.what;
    ASSERT_TRUE(clean.paused) << s.what;
    for (const auto& counted : clean.calls) {
      const Fake_call call = counted.first.first;
      const std::string& target = counted.first.second;
      for (std::size_t nth = 1; nth <= counted.second; ++nth) {
        for (const Way& way : ways_for(call)) {
          const Outcome o = run(s, {{call, target, nth, way.fault, 1}});
          ++runs_[program];
          const std::string where =
              std::string(s.what) + ": " + call_name(call) + " " +
              std::to_string(nth) + " of " + target + ", fault " +
              std::to_string(static_cast<int>(way.fault));
          EXPECT_EQ(o.input, s.input_data) << where;
          const bool console_output =
              call == Fake_call::write && target == fake_console;
          const bool input_closed =
              call == Fake_call::close && target == s.program.input.name;
          if (way.borne || input_closed) {
            EXPECT_EQ(o.status, 0) << where;
            EXPECT_EQ(o.output, clean.output) << where;
            EXPECT_EQ(o.console, clean.console) << where;
          } else if (console_output) {
            EXPECT_EQ(o.status, 1) << where;
            EXPECT_EQ(o.output, clean.output) << where;
          } else {
            check_stopped(s, clean, o, where);
            EXPECT_TRUE(ends_with(o.console, message_of(s, target)))
                << where << "\nconsole: " << o.console;
          }
        }
      }
    }
  }
}

TEST_F(FaultSweep, EveryAllocationFailedInTurn) {
  for (const Scenario& s : scenarios) {
    const std::string program =
        &s.program == &placement ? "placement" : "clubroll";
    const Outcome clean = run(s, {});
    ASSERT_EQ(clean.status, 0) << s.what;
    // Once the input has been read from, memory that runs out is a failure
    // of the stream being read: the input file's or the console's, never the
    // output's, which no write needs memory for.
    std::size_t first_read = clean.log.size();
    for (std::size_t i = 0; i < clean.log.size(); ++i) {
      if (clean.log[i] ==
          std::make_pair(Fake_call::read, std::string(s.program.input.name))) {
        first_read = i;
        break;
      }
    }
    const std::size_t allocations = clean.calls_before_allocation.size();
    // A run makes some (the console's buffers, at least): a sweep of none
    // would prove nothing.
    ASSERT_GT(allocations, 0u) << s.what;
    std::printf("%s: %zu allocations\n", s.what, allocations);
    for (std::size_t k = 1; k <= allocations; ++k) {
      const Outcome o = run(s, {}, k);
      ++runs_[program];
      const std::string where =
          std::string(s.what) + ": allocation " + std::to_string(k);
      EXPECT_EQ(o.input, s.input_data) << where;
      check_stopped(s, clean, o, where);
      const std::size_t calls_before = clean.calls_before_allocation[k - 1];
      const bool input_message = ends_with(o.console, s.program.input.error);
      const bool console_message = ends_with(o.console, console_read_error);
      const bool output_message = ends_with(o.console, s.program.output.error);
      if (calls_before > first_read) {
        EXPECT_TRUE(input_message || console_message)
            << where << "\nconsole: " << o.console;
      } else if (calls_before > 0) {
        EXPECT_TRUE(input_message || output_message)
            << where << "\nconsole: " << o.console;
      } else {  // no memory even for the console
        EXPECT_TRUE(o.console.empty() || output_message) << where;
      }
    }
  }
}

}  // namespace
