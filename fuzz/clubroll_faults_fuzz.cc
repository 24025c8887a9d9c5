// The whole clubroll program with planned faults of the system or a failing
// allocation, checked against the same run without them.
#include "clubroll_program.h"
#include "clubroll_run.h"
#include "fault_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes,
                                      std::size_t size) {
  return fuzz_faults(bytes, size, clubroll_program);
}
