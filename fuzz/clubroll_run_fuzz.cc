// The whole clubroll run: every line written to "library.dat" is a whole
// CR LF line, and the count reported is the number of member lines written.
#include <string>

#include "clubroll_program.h"
#include "clubroll_run.h"
#include "fuzz_check.h"
#include "run_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes,
                                      std::size_t size) {
  FuzzedDataProvider fuzz(bytes, size);
  const Run_outcome run = drive_run(fuzz, clubroll_program);

  FUZZ_CHECK(whole_crlf_lines(run.output_file));
  const std::size_t members = count_lines(run.output_file);
  if (run.output_failed) {
    FUZZ_CHECK(run.end == Run_end::output_failed);
    FUZZ_CHECK(ends_with(run.console, std::string("-------------\r\n") +
                                          clubroll_program.output.message));
  } else if (run.input_failed) {
    FUZZ_CHECK(run.end == Run_end::input_failed);
    FUZZ_CHECK(ends_with(run.console, clubroll_program.input.message));
  } else {
    FUZZ_CHECK(run.end == Run_end::normal);
    FUZZ_CHECK(ends_with(run.console, "\r\n     " + std::to_string(members) +
                                          " created in library.dat \r\n\r\n"));
  }
  return 0;
}
