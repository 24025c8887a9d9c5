// The whole placement program with planned faults of the system or a failing
// allocation, checked against the same run without them.
#include "fault_driver.h"
#include "placement_program.h"
#include "placement_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes,
                                      std::size_t size) {
  return fuzz_faults(bytes, size, placement_program);
}
