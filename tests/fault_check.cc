#include "fault_check.h"

#include <cerrno>
#include <utility>

#include "failing_allocator.h"
#include "failing_system.h"
#include "program_frame.h"
#include "sample_students.h"
#include "screen.h"

namespace {

// What the test's systems allocate is their own, not the program's; each
// allocation of the program is noted with the calls made before it.
class Program_allocations final : public failing_allocator::Watcher {
 public:
  explicit Program_allocations(const Failing_system& system)
      : system_(system) {}
  bool counts() const override { return !system_.inside_a_call(); }
  std::size_t progress() const override { return system_.log.size(); }

 private:
  const Failing_system& system_;
};

// True when `output` is the first whole lines of `full`.
bool first_whole_lines_of(const std::string& output, const std::string& full) {
  return full.compare(0, output.size(), output) == 0 &&
         (output.empty() || ends_with(output, "\r\n"));
}

bool untouched(const Fault_scenario& scenario, const std::string& output) {
  return output == (scenario.output_exists ? scenario.earlier_output : "");
}

// Whether `target` is one of the names kept beside a data file: its copy,
// the name the copy and the mark are made under, or its mark.
bool kept_beside(const Data_file& file, const std::string& target) {
  for (const char* name :
       {file.kept_as, file.kept_while_made, file.marked_as}) {
    if (name && target == name) return true;
  }
  return false;
}

// Where the nth call of a kind on a target stands in the log; npos when
// the run never made it.
std::size_t place_of(const Fault_outcome& outcome, System_call call,
                     const std::string& target, std::size_t nth = 1) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < outcome.log.size(); ++i) {
    if (outcome.log[i].first == call && outcome.log[i].second == target &&
        ++seen == nth) {
      return i;
    }
  }
  return std::string::npos;
}

// How a run ends whose first failure is `fault`: of a data file, or of
// the console. A console whose streams cannot be described might be on
// the output, which is then not made.
Run_end end_at(const Fault_scenario& scenario, const Planned_fault& fault) {
  const std::string& target = fault.target;
  const Data_file& input = scenario.program->input;
  const Data_file& output = scenario.program->output;
  if (target == input.name || kept_beside(input, target)) {
    return Run_end::input_failed;
  }
  if (target == output.name || kept_beside(output, target)) {
    return Run_end::output_failed;
  }
  if (fault.call == System_call::describe) return Run_end::output_failed;
  return Run_end::answers_failed;
}

// Where a fault met at `place` of the log stops the run; npos where it
// never does. A console whose description failed stops the run before any
// file is opened, when it is standard output's, or else when the output
// is opened, to be told apart from it: a failure of the input before that
// stops the run first.
std::size_t takes_effect_at(const Fault_scenario& scenario,
                            const Fault_outcome& outcome,
                            const Planned_fault& fault, std::size_t place) {
  if (fault.call != System_call::describe || fault.target != fake_console) {
    return place;
  }
  bool opened_a_file = false;
  for (std::size_t i = place; i < outcome.log.size(); ++i) {
    if (outcome.log[i].first != System_call::open_file) continue;
    if (outcome.log[i].second == scenario.program->output.name) return i;
    opened_a_file = true;
  }
  return opened_a_file ? std::string::npos : place;
}

// Where the call that a fault is planned for stands in the log.
std::size_t place_in_log(const Fault_outcome& outcome,
                         const Planned_fault& fault) {
  return place_of(outcome, fault.call, fault.target, fault.nth);
}

// A call meets only the first fault planned for it.
bool planned_before(const std::vector<Planned_fault>& faults,
                    std::size_t index) {
  const Planned_fault& fault = faults[index];
  for (std::size_t earlier = 0; earlier < index; ++earlier) {
    if (faults[earlier].call == fault.call &&
        faults[earlier].target == fault.target &&
        faults[earlier].nth == fault.nth) {
      return true;
    }
  }
  return false;
}

// The call that a fault at `place` of the log fails: its own, or, for a
// failing wait, the read or the write on its target that waited.
System_call failing_call(const Fault_outcome& outcome,
                         const Planned_fault& fault, std::size_t place) {
  if (fault.call != System_call::wait_until_ready) return fault.call;
  for (std::size_t i = place; i-- > 0;) {
    const System_call call = outcome.log[i].first;
    if ((call == System_call::read_some || call == System_call::write_some) &&
        outcome.log[i].second == fault.target) {
      return call;
    }
  }
  return fault.call;
}

// Where the run closed its output, after which only the pause is left:
// the last close of its name (the copy's reads close theirs before it);
// npos when it never did.
std::size_t output_closed_at(const Fault_scenario& scenario,
                             const Fault_outcome& outcome) {
  for (std::size_t i = outcome.log.size(); i-- > 0;) {
    if (outcome.log[i].first == System_call::close_file &&
        outcome.log[i].second == scenario.program->output.name) {
      return i;
    }
  }
  return std::string::npos;
}

// Whether the call at `place` of the log is one of those that keep the
// output before it is emptied: on the names kept beside it, or made while
// the output is read back through a descriptor of its own: from its second
// open on (itself, or one that opened, which its description follows), to
// the next close of its name.
bool copy_call(const Fault_scenario& scenario, const Fault_outcome& outcome,
               std::size_t place) {
  const Data_file& output = scenario.program->output;
  const auto& log = outcome.log;
  const std::string& target = log[place].second;
  if (kept_beside(output, target)) return true;
  const auto is = [&](std::size_t i, System_call call) {
    return i < log.size() && log[i].first == call &&
           log[i].second == output.name;
  };
  std::size_t opens = 0;
  bool reading = false;
  for (std::size_t i = 0; i <= place; ++i) {
    if (is(i, System_call::open_file) && ++opens > 1) {
      reading = i == place || is(i + 1, System_call::describe);
    } else if (is(i, System_call::close_file) && i < place) {
      reading = false;
    }
  }
  return reading;
}

// Whether the call at `place` comes before the output was emptied.
bool before_emptied(const Fault_scenario& scenario,
                    const Fault_outcome& outcome, std::size_t place) {
  for (std::size_t i = 0; i < place; ++i) {
    if (outcome.log[i].first == System_call::empty_file &&
        outcome.log[i].second == scenario.program->output.name) {
      return false;
    }
  }
  return true;
}

// Whether the output had anything to copy: no copy was laid down, so the
// copy, where there is one, is the earlier output.
bool first_copy_made(const Fault_scenario& scenario) {
  return scenario.output_exists && !scenario.earlier_output.empty();
}

// Whether the run emptied its output: it made the call, and no fault met
// it.
bool emptied(const Fault_scenario& scenario, const Fault_outcome& outcome,
             const std::vector<Planned_fault>& faults) {
  const std::string& output = scenario.program->output.name;
  const std::size_t place = place_of(outcome, System_call::empty_file, output);
  if (place == std::string::npos) return false;
  for (const Planned_fault& fault : faults) {
    if (place_in_log(outcome, fault) == place) return false;
  }
  return true;
}

// The copy is the output as it was before the run, and is there wherever
// the run emptied an output that held anything; nothing it was made under
// is left, but where its removal failed (`made_may_stay`: the next run
// removes it first); the mark stands where the output was emptied and not
// left whole (`marked`), and nowhere else.
std::string check_kept(const Fault_scenario& scenario,
                       const Fault_outcome& outcome, bool was_emptied,
                       bool marked, bool made_may_stay = false) {
  if (outcome.made_left && !made_may_stay) {
    return "the copy's file in the making was left";
  }
  if (outcome.kept_exists &&
      !(first_copy_made(scenario) && outcome.kept == scenario.earlier_output)) {
    return "the copy is not the output as it was before the run: " +
           outcome.kept;
  }
  if (was_emptied && first_copy_made(scenario) && !outcome.kept_exists) {
    return "the output was emptied, and no copy holds what it held";
  }
  if (outcome.mark_left != marked) {
    return outcome.mark_left ? "a mark was left on an output whole or untouched"
                             : "an output left part-written has no mark";
  }
  return "";
}

// A fault of the calls that keep the output before it is emptied: the
// run stops there, with the output as it was.
std::string check_keeping_fault(const Fault_scenario& scenario,
                                const Fault_outcome& outcome,
                                bool console_broken) {
  if (outcome.status != 1) {
    return "a fault of the copy or the mark gave status " +
           std::to_string(outcome.status);
  }
  if (outcome.paused) return "paused after a fault of the copy or the mark";
  if (!untouched(scenario, outcome.output))
    return "a fault of the copy or the mark changed the output";
  if (!console_broken &&
      !ends_with(outcome.console, scenario.program->output.message)) {
    return "the console does not end with the output's message";
  }
  return "";
}

// A fault met at `place` of the run's calls that changes nothing it tells.
bool changes_nothing(const Fault_scenario& scenario,
                     const Fault_outcome& outcome, const Planned_fault& fault,
                     std::size_t place) {
  if (fault.call == System_call::close_file &&
      fault.target == scenario.program->input.name) {
    return true;  // the input was all read: nothing is lost
  }
  // Standard error is looked at only when standard output is a data file.
  if (fault.target == standard_error) return true;
  const Data_file& output = scenario.program->output;
  // The output read back for its copy was all read: its close loses
  // nothing. Once the run is whole, its mark must go.
  if (fault.call == System_call::close_file && fault.target == output.name &&
      before_emptied(scenario, outcome, place)) {
    return true;
  }
  if (fault.call == System_call::remove_file &&
      fault.target == output.marked_as) {
    return false;
  }
  // A name kept beside a data file that cannot be looked up leads to no
  // file that is open, and to no copy to name: only once a run has the
  // file does it need to know what is there.
  if (fault.call == System_call::describe_named) {
    const Data_file& input = scenario.program->input;
    const std::size_t locked =
        place_of(outcome, System_call::lock_file, output.name);
    const std::size_t emptied_at =
        place_of(outcome, System_call::empty_file, output.name);
    if (kept_beside(output, fault.target) &&
        (place < locked ||
         (emptied_at != std::string::npos && place > emptied_at))) {
      return true;
    }
    if (kept_beside(input, fault.target) &&
        place < place_of(outcome, System_call::lock_file, input.name)) {
      return true;
    }
  }
  // The files are right and closed: a key that cannot be read ends the
  // pause as one that was. (A prompt that cannot be shown is a console
  // that failed, as anywhere.)
  const std::size_t closed = output_closed_at(scenario, outcome);
  if (failing_call(outcome, fault, place) != System_call::write_some &&
      closed != std::string::npos && place > closed) {
    return true;
  }
  for (const Failure_mode& way : failure_modes_of(fault.call)) {
    if (way.fault == fault.fault) return way.changes_nothing;
  }
  return false;
}

// Whether the run met a fault planned for a call of this kind.
// With `target`, the calls on it alone.
bool met(const Fault_outcome& outcome, const std::vector<Planned_fault>& faults,
         System_call call, const char* target = nullptr) {
  for (const Planned_fault& fault : faults) {
    if (fault.call == call && (!target || fault.target == target) &&
        place_in_log(outcome, fault) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The frame keeps the cause of the failure that ended the run: a full disk
// is told apart from an I/O error.
std::string check_cause(const Planned_fault& first, const Status& cause) {
  const int expected = first.fault == Call_fault::no_space   ? ENOSPC
                       : first.fault == Call_fault::io_error ? EIO
                                                             : 0;
  if (expected == 0 || (!cause.ok() && cause.error == expected)) return "";
  return "the run ended with cause " + std::to_string(cause.error) + ", not " +
         std::to_string(expected);
}

// What every run that stopped at a failure must leave.
// A line that could not be finished, and then not taken back either, is
// left as far as it was written.
std::string check_stopped(const Fault_scenario& scenario,
                          const Fault_outcome& clean,
                          const Fault_outcome& outcome, bool cut_failed) {
  if (outcome.status != 1)
    return "status " + std::to_string(outcome.status) + ", not 1";
  if (outcome.paused) return "paused after a failure";
  const bool kept =
      cut_failed
          ? clean.output.compare(0, outcome.output.size(), outcome.output) == 0
          : first_whole_lines_of(outcome.output, clean.output);
  if (!untouched(scenario, outcome.output) && !kept) {
    return "output is not the first whole lines of the clean run's: " +
           outcome.output;
  }
  return "";
}

}  // namespace

const std::vector<Failure_mode>& failure_modes_of(System_call call) {
  static const std::vector<Failure_mode> fails = {{Call_fault::fails, false}};
  // A terminal whose modes cannot be had, set or put back, and a wait for
  // the rest of a key that fails or ends, change nothing but the modes.
  static const std::vector<Failure_mode> terminal = {{Call_fault::fails, true}};
  static const std::vector<Failure_mode> wait = {
      {Call_fault::interrupted, true},
      {Call_fault::io_error, true},
      {Call_fault::hung_up, true}};
  static const std::vector<Failure_mode> lock = {{Call_fault::lock_held, false},
                                                 {Call_fault::no_locks, true},
                                                 {Call_fault::fails, false}};
  // The list read again at its end, to tell whether it changed.
  static const std::vector<Failure_mode> read_again = {
      {Call_fault::interrupted, true}, {Call_fault::io_error, false}};
  static const std::vector<Failure_mode> read = {
      {Call_fault::interrupted, true},
      {Call_fault::not_ready, true},
      {Call_fault::io_error, false}};
  static const std::vector<Failure_mode> write = {
      {Call_fault::interrupted, true},
      {Call_fault::not_ready, true},
      {Call_fault::short_write, true},
      {Call_fault::no_space, false},
      {Call_fault::io_error, false}};
  // A console taken for no terminal is only read as a pipe would be; one
  // whose code page cannot be changed or put back shows names as before.
  static const std::vector<Failure_mode> question = {{Call_fault::fails, true}};
  switch (call) {
    case System_call::is_terminal:
    case System_call::terminal_columns:
    case System_call::set_console_code_pages:
    case System_call::put_back_console_code_pages:
      return question;
    case System_call::terminal_modes:
    case System_call::set_terminal_modes:
    case System_call::keep_terminal_modes:
    case System_call::put_back_terminal_modes:
    case System_call::discard_typed_ahead:
      return terminal;
    case System_call::read_within:
      return wait;
    case System_call::lock_file:
      return lock;
    case System_call::read_some:
      return read;
    case System_call::read_at:
      return read_again;
    case System_call::write_some:
      return write;
    default:
      return fails;
  }
}

Fault_outcome run_with_faults(const Fault_scenario& scenario,
                              const std::vector<Planned_fault>& faults,
                              std::size_t failing_allocation,
                              bool stays_exhausted) {
  Fake_system system;
  Failing_system failing(system, faults);
  system.files[scenario.program->input.name] = scenario.input_data;
  if (scenario.output_exists)
    system.files[scenario.program->output.name] = scenario.earlier_output;
  system.console_input = scenario.answers;
  system.most_per_read = scenario.most_per_read;
  system.console_is_terminal = scenario.on_a_terminal;
  system.console_on_pipes = scenario.console_on_pipes;
  system.terminal = scenario.terminal;
  const Program_allocations watcher(failing);
  failing_allocator::start(failing_allocation, watcher, stays_exhausted);
  Fault_outcome outcome;
  const Program_end end = run_console_program(failing, *scenario.program);
  outcome.status = end.status;
  outcome.cause = end.cause;
  outcome.allocations = failing_allocator::stop();
  outcome.calls_before_allocation = failing_allocator::progress_at_each();
  outcome.input = system.files[scenario.program->input.name];
  auto output = system.files.find(scenario.program->output.name);
  if (output != system.files.end()) outcome.output = output->second;
  const Data_file& out = scenario.program->output;
  outcome.kept_exists = system.files.count(out.kept_as) != 0;
  if (outcome.kept_exists) outcome.kept = system.files[out.kept_as];
  outcome.made_left = system.files.count(out.kept_while_made) != 0;
  outcome.mark_left = system.files.count(out.marked_as) != 0;
  outcome.console = system.console_output;
  outcome.paused = ended_at_the_pause(system.console_output);
  outcome.terminal_put_back =
      !system.modes_kept && same_modes(system.terminal, scenario.terminal);
  outcome.calls = failing.calls;
  outcome.log = failing.log;
  return outcome;
}

Fault_outcome answer_with_faults(const Program& program, const char* argument,
                                 std::size_t failing_allocation) {
  Fake_system system;
  Failing_system failing(system);
  const char* argv[] = {program.name, argument};
  const Program_allocations watcher(failing);
  failing_allocator::start(failing_allocation, watcher);
  Fault_outcome outcome;
  outcome.status = program_main(failing, 2, argv, program);
  outcome.allocations = failing_allocator::stop();
  outcome.console = system.console_output;
  outcome.output = system.error_output;
  return outcome;
}

std::string check_faults(const Fault_scenario& scenario,
                         const Fault_outcome& clean,
                         const Fault_outcome& outcome,
                         const std::vector<Planned_fault>& faults) {
  if (outcome.input != scenario.input_data) return "the input file changed";
  if (!outcome.terminal_put_back &&
      !met(outcome, faults, System_call::put_back_terminal_modes)) {
    return "the terminal was not put back as the caller left it";
  }
  // The first fault that the run met and did not bear decides the end.
  const Planned_fault* first = nullptr;
  std::size_t first_place = std::string::npos;
  const Planned_fault* of_copy = nullptr;
  bool console_broken = false;
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const Planned_fault& fault = faults[i];
    std::size_t place = place_in_log(outcome, fault);
    if (place == std::string::npos ||
        changes_nothing(scenario, outcome, fault, place) ||
        planned_before(faults, i)) {
      continue;
    }
    if (copy_call(scenario, outcome, place) &&
        before_emptied(scenario, outcome, place)) {
      if (!of_copy) of_copy = &fault;
      continue;
    }
    if (failing_call(outcome, fault, place) == System_call::write_some &&
        fault.target == fake_console) {
      console_broken = true;
      continue;
    }
    place = takes_effect_at(scenario, outcome, fault, place);
    if (place < first_place) {
      first = &fault;
      first_place = place;
    }
  }
  const bool was_emptied = emptied(scenario, outcome, faults);
  const bool made_may_stay = met(outcome, faults, System_call::remove_file,
                                 scenario.program->output.kept_while_made);
  if (!first && of_copy) {
    const std::string kept =
        check_kept(scenario, outcome, false, false, made_may_stay);
    return kept.empty() ? check_keeping_fault(scenario, outcome, console_broken)
                        : kept;
  }
  if (!first) {
    // The run ended whole.
    if (const std::string kept =
            check_kept(scenario, outcome, was_emptied, false, made_may_stay);
        !kept.empty()) {
      return kept;
    }
    if (console_broken) {
      if (outcome.status != 1) return "a console that failed gave status 0";
      if (outcome.output != clean.output)
        return "a console that failed changed " + std::string("the output");
      return "";
    }
    if (outcome.status != 0) return "a changes_nothing fault gave status 1";
    if (outcome.output != clean.output)
      return "a changes_nothing fault changed the output";
    if (outcome.console != clean.console)
      return "a changes_nothing fault changed the console";
    return "";
  }
  std::string stopped = check_stopped(
      scenario, clean, outcome, met(outcome, faults, System_call::truncate_to));
  if (!stopped.empty()) return stopped;
  const std::string kept =
      check_kept(scenario, outcome, was_emptied, was_emptied, made_may_stay);
  if (!kept.empty()) return kept;
  const std::string message =
      file_at_fault(*scenario.program, end_at(scenario, *first))->message;
  if (!console_broken && !ends_with(outcome.console, message)) {
    return "the console does not end with " + message + ": " + outcome.console;
  }
  return check_cause(*first, outcome.cause);
}

std::string check_failed_allocation(const Fault_scenario& scenario,
                                    const Fault_outcome& clean,
                                    const Fault_outcome& outcome,
                                    std::size_t failing, bool) {
  if (outcome.input != scenario.input_data) return "the input file changed";
  if (!outcome.terminal_put_back) {
    return "the terminal was not put back as the caller left it";
  }
  if (failing > clean.allocations) return "";  // never reached
  const bool was_emptied = emptied(scenario, outcome, {});
  if (const std::string kept = check_kept(scenario, outcome, was_emptied,
                                          was_emptied && outcome.status != 0);
      !kept.empty()) {
    return kept;
  }
  if (outcome.status == 0) {
    return outcome.output == clean.output ? ""
                                          : "memory that ran out changed the"
                                            " output of a whole run";
  }
  std::string stopped = check_stopped(scenario, clean, outcome, false);
  if (!stopped.empty()) return stopped;
  // Once the dialogue has begun (the console's first write, after the run
  // read its first line), memory that runs out is a failure of the stream
  // being read: the input file's or the console's, never the output's,
  // which no write needs memory for. Before, it is the input's (its line)
  // or the output's (the files and records being set up); before the console
  // is made, there may be no console to tell.
  std::size_t dialogue_begins = clean.log.size();
  for (std::size_t i = 0; i < clean.log.size(); ++i) {
    if (clean.log[i].first == System_call::write_some &&
        clean.log[i].second == fake_console) {
      dialogue_begins = i;
      break;
    }
  }
  // The console is made by describing its streams and asking for the
  // terminal's modes, before any other call.
  std::size_t console_made = 0;
  while (console_made < clean.log.size() &&
         (clean.log[console_made].first == System_call::describe ||
          role_of(clean.log[console_made].first) == Role::terminal) &&
         (clean.log[console_made].second == fake_console ||
          clean.log[console_made].second == standard_error)) {
    ++console_made;
  }
  const std::size_t calls_before = clean.calls_before_allocation[failing - 1];
  const bool input =
      ends_with(outcome.console, scenario.program->input.message);
  const bool console = ends_with(outcome.console, console_answers.message);
  const bool output =
      ends_with(outcome.console, scenario.program->output.message);
  if (calls_before > dialogue_begins ? (input || console)
      : calls_before > console_made  ? (input || output)
                                     : (outcome.console.empty() || output)) {
    return "";
  }
  return "memory that ran out was told as: " + outcome.console;
}

// Each way of failing by its name.
const char* fault_name(Call_fault fault) {
  switch (fault) {
    case Call_fault::fails:
      return "fails";
    case Call_fault::interrupted:
      return "interrupted";
    case Call_fault::not_ready:
      return "not ready";
    case Call_fault::short_write:
      return "a short write";
    case Call_fault::no_space:
      return "no space";
    case Call_fault::io_error:
      return "an I/O error";
    case Call_fault::hung_up:
      return "hung up";
    case Call_fault::lock_held:
      return "a lock held";
    case Call_fault::no_locks:
      return "no locks";
  }
  return "?";
}

// The plans for one call of a run: each way it can fail; and the calls
// that only a fault makes, failing after it: for a read or a write that
// finds its descriptor not ready, the wait; for a write that fails, the
// cut back to the last whole line.
std::vector<std::vector<Planned_fault>> plans_for(System_call call,
                                                  const std::string& target,
                                                  std::size_t nth) {
  std::vector<std::vector<Planned_fault>> plans;
  for (const Failure_mode& way : failure_modes_of(call)) {
    plans.push_back({{call, target, nth, way.fault, 1}});
    if (way.fault == Call_fault::not_ready) {
      plans.push_back(
          {{call, target, nth, way.fault, 1},
           {System_call::wait_until_ready, target, 1, Call_fault::fails, 0}});
    }
    if (call == System_call::write_some && !way.changes_nothing) {
      plans.push_back(
          {{call, target, nth, way.fault, 1},
           {System_call::truncate_to, target, 1, Call_fault::fails, 0}});
    }
  }
  return plans;
}

Fault_scenario of_two_students(const Program& program, std::string answers) {
  Fault_scenario scenario;
  scenario.program = &program;
  scenario.input_data =
      sample_students::ann + "\r\n" + sample_students::bob + "\r\n";
  scenario.answers = std::move(answers);
  return scenario;
}

namespace {

bool makes_kind(const Fault_outcome& run, System_call call) {
  for (const auto& counted : run.calls) {
    if (counted.first.first == call) return true;
  }
  return false;
}

// Runs a plan of faults, counts the run, marks the kinds of call whose
// faults it met as swept, and keeps what the run did wrong, if anything,
// under the plan's name.
class Sweep {
 public:
  Sweep(const Fault_scenario& scenario, const Fault_outcome& clean,
        Fault_runner run, std::set<System_call>& swept, Sweep_count& count)
      : scenario_(scenario),
        clean_(clean),
        run_(run),
        swept_(swept),
        count_(count) {}

  Fault_outcome plan(const std::vector<Planned_fault>& faults) {
    Fault_outcome faulted = run_(scenario_, faults);
    ++count_.runs;
    // A kind counts as swept once a run met a fault planned for it, not
    // when a plan was made.
    for (const Planned_fault& fault : faults) {
      if (place_in_log(faulted, fault) != std::string::npos) {
        swept_.insert(fault.call);
        ++count_.faults_met;
      }
    }
    const std::string wrong = check_faults(scenario_, clean_, faulted, faults);
    if (!wrong.empty()) failed_checks.push_back(name_of(faults) + ": " + wrong);
    return faulted;
  }

  std::vector<std::string> failed_checks;

 private:
  static std::string name_of(const std::vector<Planned_fault>& faults) {
    std::string name;
    for (const Planned_fault& fault : faults) {
      name += std::string(name.empty() ? "" : ", then ") +
              call_name(fault.call) + " " + std::to_string(fault.nth) + " of " +
              fault.target + ", " + fault_name(fault.fault);
    }
    return name;
  }

  const Fault_scenario& scenario_;
  const Fault_outcome& clean_;
  Fault_runner run_;
  std::set<System_call>& swept_;
  Sweep_count& count_;
};

}  // namespace

// Each call of the clean run fails in turn, in each way. A kind of call
// that only a failure makes (the question whether the console closes with
// the program) is failed in turn too, in the first run that made it, after
// the fault that led there.
std::vector<std::string> sweep_calls(const Fault_scenario& scenario,
                                     const Fault_outcome& clean,
                                     Fault_runner run,
                                     std::set<System_call>& swept,
                                     Sweep_count& count) {
  Sweep sweep(scenario, clean, run, swept, count);
  std::set<System_call> after_a_failure;
  for (const auto& counted : clean.calls) {
    const System_call call = counted.first.first;
    const std::string& target = counted.first.second;
    for (std::size_t nth = 1; nth <= counted.second; ++nth) {
      for (const std::vector<Planned_fault>& faults :
           plans_for(call, target, nth)) {
        const Fault_outcome faulted = sweep.plan(faults);
        for (const auto& made : faulted.calls) {
          const System_call only_after = made.first.first;
          if (makes_kind(clean, only_after) ||
              !after_a_failure.insert(only_after).second) {
            continue;
          }
          for (std::size_t later = 1; later <= made.second; ++later) {
            for (std::vector<Planned_fault> then :
                 plans_for(only_after, made.first.second, later)) {
              then.insert(then.begin(), faults.begin(), faults.end());
              sweep.plan(then);
            }
          }
        }
      }
    }
  }
  return sweep.failed_checks;
}
