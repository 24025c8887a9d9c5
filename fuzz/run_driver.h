// Drives a whole run in memory from fuzzed bytes: a record file and the
// operator's answers, each handed out in fuzzed pieces, and an output file
// that may fail from a fuzzed write on.
#ifndef FUZZ_RUN_DRIVER_H_
#define FUZZ_RUN_DRIVER_H_

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "fake_channel.h"
#include "program.h"
#include "text_input.h"
#include "text_output.h"

struct Run_outcome {
  int status;
  std::string output_file;     // the bytes written to the output file
  std::string console;         // what the console showed
  std::size_t console_writes;  // one for each flush that showed something
  bool input_failed;           // the input file reported a read error
  bool output_failed;          // a write to the output file failed
};

inline bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline Run_outcome drive_run(FuzzedDataProvider& fuzz, File_run run) {
  const auto file_block = fuzz.ConsumeIntegralInRange<std::size_t>(1, 64);
  const auto console_block = fuzz.ConsumeIntegralInRange<std::size_t>(1, 64);
  const bool file_fails = fuzz.ConsumeBool();
  const std::size_t failing_write =
      fuzz.ConsumeBool() ? fuzz.ConsumeIntegralInRange<std::size_t>(0, 16)
                         : std::numeric_limits<std::size_t>::max();
  const std::string records = fuzz.ConsumeRandomLengthString();
  const std::string answers = fuzz.ConsumeRemainingBytesAsString();

  Fake_source file_source({records}, file_fails);
  Text_input_buf file_buffer(file_source, file_block);
  std::istream input_file(&file_buffer);
  Fake_sink sink(failing_write);
  Text_output_buf output_buffer(sink);
  std::ostream output_file(&output_buffer);
  Fake_source console_source({answers});
  Text_input_buf console_buffer(console_source, console_block);
  std::istream console_in(&console_buffer);
  Fake_sink screen;
  Text_output_buf console_buffer_out(screen);
  std::ostream console_out(&console_buffer_out);
  console_in.tie(&console_out);

  const int status = run(input_file, output_file, console_in, console_out);
  output_file.flush();
  console_out.flush();
  return {status,
          sink.all(),
          screen.all(),
          screen.writes.size(),
          file_buffer.failed(),
          output_buffer.failed()};
}

#endif  // FUZZ_RUN_DRIVER_H_
