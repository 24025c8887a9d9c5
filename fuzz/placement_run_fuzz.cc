// The whole placement run: every line written to "uclass.dat" is a whole
// CR LF line, one for each student shown, and a failure is reported as such.
#include <string>

#include "fuzz_check.h"
#include "placement_program.h"
#include "placement_run.h"
#include "run_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(bytes, size);
  const Run_outcome run = drive_run(fuzz, placement_program);

  FUZZ_CHECK(whole_crlf_lines(run.output_file));
  // Each student shown costs three writes to the console (count line, echo
  // line, prompt); a failure one more, for its message.
  const std::size_t lines = count_lines(run.output_file);
  if (run.output_failed) {
    FUZZ_CHECK(run.end == Run_end::output_failed);
    FUZZ_CHECK(ends_with(run.console, std::string("(3char) ") +
                                          placement_program.output.message));
    FUZZ_CHECK(run.console_writes == 3 * (lines + 1) + 1);
  } else if (run.input_failed) {
    FUZZ_CHECK(run.end == Run_end::input_failed);
    FUZZ_CHECK(ends_with(run.console, placement_program.input.message));
    FUZZ_CHECK(run.console_writes == 3 * lines + 1);
  } else {
    FUZZ_CHECK(run.end == Run_end::normal);
    FUZZ_CHECK(run.console_writes == 3 * lines);
  }
  return 0;
}
