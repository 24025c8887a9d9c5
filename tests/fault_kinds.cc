// Prints the kinds of call that a plan can fail, in the order of their
// numbers, each with its role and the ways it fails in the order of theirs,
// and how many of the first kinds the fuzz targets plan: the build's own
// lists, from which fuzz/fault_seeds.py makes the targets' seeds.
#include <cstdio>

#include "fault_check.h"

int main() {
  std::printf("file_call_kinds %zu\n", file_call_kinds);
  const char* roles[] = {"files", "terminal", "process"};
  for (std::size_t kind = 0; kind < system_call_kinds; ++kind) {
    const auto call = static_cast<System_call>(kind);
    std::printf("%s %s", call_name(call),
                roles[static_cast<std::size_t>(role_of(call))]);
    for (const Failure_mode& way : failure_modes_of(call)) {
      std::printf(" %s", fault_identifier(way.fault));
    }
    std::printf("\n");
  }
  return 0;
}
