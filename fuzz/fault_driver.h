// What the two fuzz targets of faults share: the input chooses the records,
// the answers, the pieces the input files and the console hand them out in,
// an output that exists or not, and a plan of a few faults of the system or
// one failing allocation. The whole program runs once without a fault, as
// the fault check, and once with them, and is checked as the sweep checks it.
//
// The input, from its first byte: the most bytes a read moves (0: as many
// as asked); flags (1: an output exists, 2: an allocation fails); the
// failing allocation's number, or the number of faults (up to 3); for each
// fault five bytes: the kind of call, its target (the input file, the output
// file, the console, the output's kept copy, the file that copy and the
// mark are made under, the output's mark), which of those calls (from 1),
// the way it fails among
// those that fit, and what a short write moves; then the record lines up to
// a byte 0, and the answers.
#ifndef FUZZ_FAULT_DRIVER_H_
#define FUZZ_FAULT_DRIVER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fault_check.h"
#include "letters.h"

class Fault_input {
 public:
  Fault_input(const std::uint8_t* bytes, std::size_t size)
      : bytes_(bytes), size_(size) {}

  std::uint8_t next() { return at_ < size_ ? bytes_[at_++] : 0; }

  // The rest up to a byte 0, which is passed over.
  std::string up_to_zero() {
    std::string text;
    while (at_ < size_ && bytes_[at_] != 0)
      text += static_cast<char>(bytes_[at_++]);
    if (at_ < size_) ++at_;
    return text;
  }

  std::string rest() {
    std::string text(reinterpret_cast<const char*>(bytes_) + at_, size_ - at_);
    at_ = size_;
    return text;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

inline int fuzz_faults(const std::uint8_t* bytes, std::size_t size,
                       const Program& program) {
  Fault_input input(bytes, size);
  Fault_scenario scenario;
  scenario.program = &program;
  if (std::uint8_t most = input.next()) scenario.most_per_read = most;
  const std::uint8_t flags = input.next();
  scenario.output_exists = (flags & 1) != 0;
  scenario.earlier_output = "earlier\r\n";
  const bool allocation = (flags & 2) != 0;
  const std::size_t number = input.next();
  std::vector<Planned_fault> faults;
  if (!allocation) {
    const std::string targets[] = {program.input.name,
                                   program.output.name,
                                   fake_console,
                                   program.output.kept_as,
                                   program.output.kept_while_made,
                                   program.output.marked_as};
    for (std::size_t i = 0; i < number % 4; ++i) {
      const auto call =
          static_cast<System_call>(input.next() % file_call_kinds);
      const std::string& target =
          targets[input.next() % (sizeof targets / sizeof targets[0])];
      const std::size_t nth = 1 + input.next() % 12;
      const std::vector<Failure_mode>& ways = failure_modes_of(call);
      const Call_fault fault = ways[input.next() % ways.size()].fault;
      const std::size_t moved = 1 + input.next() % 8;
      faults.push_back({call, target, nth, fault, moved});
    }
  }
  scenario.input_data = input.up_to_zero();
  scenario.answers = input.rest();

  const Fault_outcome clean = run_with_faults(scenario, {});
  // A list that starts as UTF-16 text, or holds UTF-8 letters and bytes
  // that are not UTF-8, is refused before any file changes.
  Text_kind_scan scan;
  scan.add(
      scenario.input_data.data(),
      std::min(scenario.input_data.size(), scenario.input_data.find('\x1a')));
  Columns columns = Columns::bytes;
  if (scenario.input_data.rfind("\xff\xfe", 0) == 0 ||
      scenario.input_data.rfind("\xfe\xff", 0) == 0 || !scan.columns(columns)) {
    if (clean.status != 1 || clean.paused ||
        clean.console != program.input.message ||
        clean.output !=
            (scenario.output_exists ? scenario.earlier_output : "")) {
      std::fprintf(stderr, "a list that is no list was not refused: %s\n",
                   clean.console.c_str());
      std::abort();
    }
    return 0;
  }
  if (clean.status != 0) {
    std::fprintf(stderr, "a run without faults ended with %d\n", clean.status);
    std::abort();
  }
  const std::size_t failing = allocation ? 1 + number : 0;
  const Fault_outcome faulted = run_with_faults(scenario, faults, failing);
  const std::string broken =
      allocation ? check_failed_allocation(scenario, clean, faulted, failing)
                 : check_faults(scenario, clean, faulted, faults);
  if (!broken.empty()) {
    std::fprintf(stderr, "property failed: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}

#endif  // FUZZ_FAULT_DRIVER_H_
