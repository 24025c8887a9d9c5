// Drives a whole run in memory from fuzzed bytes: a record file and the
// operator's answers, each handed out in fuzzed blocks, an input file that may
// fail at its end, and an output file that may fail from a fuzzed write on.
#ifndef FUZZ_RUN_DRIVER_H_
#define FUZZ_RUN_DRIVER_H_

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "memory_run.h"

struct Run_outcome {
  Run_end end;
  std::string output_file;     // the bytes written to the output file
  std::string console;         // what the console showed
  std::size_t console_writes;  // one for each flush that showed something
  bool input_failed;           // the input file reported a read error
  bool output_failed;          // a write to the output file failed
};

inline Run_outcome drive_run(FuzzedDataProvider& fuzz, const Program& program) {
  const auto file_block = fuzz.ConsumeIntegralInRange<std::size_t>(1, 64);
  const auto console_block = fuzz.ConsumeIntegralInRange<std::size_t>(1, 64);
  const bool file_fails = fuzz.ConsumeBool();
  const std::size_t failing_write =
      fuzz.ConsumeBool() ? fuzz.ConsumeIntegralInRange<std::size_t>(0, 16)
                         : Memory_run::never;
  const std::string records = fuzz.ConsumeRandomLengthString();
  const std::string answers = fuzz.ConsumeRemainingBytesAsString();

  Memory_run memory({records}, answers, file_fails, failing_write, file_block,
                    console_block);
  // A list saved as UTF-8 is read by its letters, as the frame chooses; a
  // list of both kinds, which the frame refuses, by its bytes.
  Text_kind_scan scan;
  scan.add(records.data(), records.size());
  if (!scan.columns(memory.columns)) memory.columns = Columns::bytes;
  const Run_end end = memory(program);
  return {end,
          memory.output(),
          memory.console(),
          memory.screen.writes.size(),
          memory.input_file.buffer().failed(),
          memory.output_file.buffer().failed()};
}

#endif  // FUZZ_RUN_DRIVER_H_
