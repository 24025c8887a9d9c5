// The sweep of faults over the real Linux system, in this process: each
// run plays a whole program in a scratch folder of its own, with its
// standard streams on files there, or its input on a terminal of its own
// (a pseudo-terminal) with the answers typed ahead, and every call that a
// run without a fault made is failed in turn by a wrapper over the real
// system, which hands every other call on. The real answers (a real lock,
// a real cut back, a real sync, a real terminal's modes) then meet every
// path that a failure takes, and the same fault check as in memory checks what
// each run left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "clubroll_program.h"
#include "failing_system.h"
#include "fault_check.h"
#include "placement_program.h"
#include "program_frame.h"
#include "screen.h"

namespace {

namespace fs = std::filesystem;

void lay(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The standard streams of this process on files, for as long as it lasts:
// the answers as input, or a terminal that they were typed on; the screen
// as output and as standard error apart.
class Streams_on_files {
 public:
  Streams_on_files(int input, const fs::path& screen, const fs::path& aside) {
    for (int fd = 0; fd < 3; ++fd) kept_[fd] = ::dup(fd);
    put(0, input);
    put(1, ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    put(2, ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  }
  ~Streams_on_files() {
    for (int fd = 0; fd < 3; ++fd) put(fd, kept_[fd]);
  }

 private:
  static void put(int fd, int file) {
    ::dup2(file, fd);
    ::close(file);
  }
  int kept_[3];
};

// A terminal of its own, where Enter sends a CR that nothing turns into a
// line end, so that the run holds its line mode, with `keys` typed ahead
// (each answer ends with LF, a line end in any mode); typed without echo,
// so that nothing waits for the echo to be read. Its modes at the
// start are kept, to tell whether the run put them back.
class Typed_on_a_terminal {
 public:
  explicit Typed_on_a_terminal(const std::string& keys) {
    if (::openpty(&typed_, &terminal_, nullptr, nullptr, nullptr) != 0) return;
    termios modes;
    ::tcgetattr(terminal_, &modes);
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(terminal_, TCSANOW, &modes);
    ::tcgetattr(terminal_, &before_);
    if (::write(typed_, keys.data(), keys.size()) !=
        static_cast<ssize_t>(keys.size())) {
      ADD_FAILURE() << "the keys could not be typed";
    }
  }
  ~Typed_on_a_terminal() {
    if (typed_ >= 0) ::close(typed_);
    if (terminal_ >= 0) ::close(terminal_);
  }
  bool opened() const { return terminal_ >= 0; }

  // A descriptor of the terminal, for the run's input to take.
  int input() const { return ::dup(terminal_); }
  bool put_back() const {
    termios now;
    return ::tcgetattr(terminal_, &now) == 0 &&
           now.c_iflag == before_.c_iflag && now.c_lflag == before_.c_lflag &&
           now.c_cc[VMIN] == before_.c_cc[VMIN] &&
           now.c_cc[VTIME] == before_.c_cc[VTIME];
  }

 private:
  int typed_ = -1;
  int terminal_ = -1;
  termios before_{};
};

// A scratch folder under TMPDIR, the current one while the run lasts.
class Scratch_folder {
 public:
  Scratch_folder() : was_(fs::current_path()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/fault-sweep-XXXXXX";
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    fs::current_path(path_);
  }
  ~Scratch_folder() {
    fs::current_path(was_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path was_;
  fs::path path_;
};

Fault_outcome run_on_linux(const Fault_scenario& scenario,
                           const std::vector<Planned_fault>& faults) {
  Scratch_folder folder;
  const Program& program = *scenario.program;
  lay(program.input.name, scenario.input_data);
  if (scenario.output_exists) {
    lay(program.output.name, scenario.earlier_output);
  }
  lay("answers", scenario.answers);
  Failing_system system(this_system(), faults);
  Typed_on_a_terminal terminal(scenario.on_a_terminal ? scenario.answers : "");
  Program_end end;
  {
    Streams_on_files streams(
        scenario.on_a_terminal ? terminal.input() : ::open("answers", O_RDONLY),
        "screen", "aside");
    end = run_console_program(system, program);
  }
  Fault_outcome outcome;
  outcome.terminal_put_back = !scenario.on_a_terminal || terminal.put_back();
  outcome.status = end.status;
  outcome.cause = end.cause;
  outcome.input = contents_of(program.input.name);
  if (fs::exists(program.output.name)) {
    outcome.output = contents_of(program.output.name);
  }
  outcome.kept_exists = fs::exists(program.output.kept_as);
  if (outcome.kept_exists) outcome.kept = contents_of(program.output.kept_as);
  outcome.made_left = fs::exists(program.output.kept_while_made);
  outcome.mark_left = fs::exists(program.output.marked_as);
  outcome.console = contents_of("screen");
  outcome.paused = ended_at_the_pause(outcome.console);
  outcome.calls = system.calls;
  outcome.log = system.log;
  return outcome;
}

Fault_scenario scenario_of(const Program& program, std::string answers,
                           bool output_exists) {
  Fault_scenario scenario = of_two_students(program, std::move(answers));
  scenario.output_exists = output_exists;
  scenario.earlier_output = "earlier\r\n";
  return scenario;
}

// The answers typed on a terminal, the pause's key after them, then a line
// end and the end of the input (Ctrl+D), so that no run that reads on
// waits for a key that never comes.
Fault_scenario typed_on_a_terminal(const Program& program, std::string keys) {
  Fault_scenario scenario = of_two_students(program, std::move(keys));
  scenario.on_a_terminal = true;
  return scenario;
}

TEST(FaultSweepOnLinux, EveryCallFailedInEveryWay) {
  const struct {
    const char* what;
    Fault_scenario scenario;
  } runs[] = {
      {"placement", scenario_of(placement_program, "11B\n11C\n", false)},
      {"placement over an output that exists",
       scenario_of(placement_program, "11B\n11C\n", true)},
      {"clubroll",
       scenario_of(clubroll_program, "y\nmember\n01-01-01\nn\n", false)},
      // A member's line longer than the output's buffer goes out in
      // several writes: a failure after the first is cut back for real.
      {"clubroll with a line longer than a buffer",
       scenario_of(clubroll_program,
                   "y\n" + std::string(70000, 'm') + "\n01-01-01\nn\n", false)},
      // The terminal's calls, on a real terminal: the pause's key is read
      // in single keys, and the rest of its sequence waited for.
      {"placement on a terminal",
       typed_on_a_terminal(placement_program, "11B\n11C\n\x1b[A\n\x04")},
  };
  std::set<System_call> swept;
  Sweep_count count;
  for (const auto& run : runs) {
    const Fault_outcome clean = run_on_linux(run.scenario, {});
    ASSERT_EQ(clean.status, 0) << run.what << ": " << clean.console;
    ASSERT_TRUE(clean.paused) << run.what << ": " << clean.console;
    for (const std::string& fault :
         sweep_calls(run.scenario, clean, run_on_linux, swept, count)) {
      ADD_FAILURE() << run.what << ": " << fault;
    }
  }
  std::printf("fault sweep on Linux: %zu runs, %zu faults met\n", count.runs,
              count.faults_met);

  // Every call of the seam that can be failed meets a fault in some run.
  for (std::size_t kind = 0; kind < system_call_kinds; ++kind) {
    EXPECT_EQ(swept.count(static_cast<System_call>(kind)), 1u)
        << call_name(static_cast<System_call>(kind))
        << " met no fault in any run";
  }
}

}  // namespace
