// Both runs in memory over string streams, in students per second: the cost
// of our own code, apart from the system calls.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "clubroll_run.h"
#include "placement_run.h"

namespace {

std::string class_list(long n) {
  std::string list;
  for (long i = 0; i < n; ++i) {
    std::string name = "Student " + std::to_string(i);
    name.resize(20, ' ');
    list += "S042" + name + "F10A\r\n";
  }
  return list;
}

std::string repeated(const std::string& piece, long n) {
  std::string all;
  for (long i = 0; i < n; ++i) all += piece;
  return all;
}

void placement(benchmark::State& state) {
  const long n = state.range(0);
  const std::string list = class_list(n);
  const std::string answers = repeated("11B\n", n);
  for (auto _ : state) {
    std::istringstream class_file(list);
    std::ostringstream uclass_file;
    std::istringstream console_in(answers);
    std::ostringstream console_out;
    benchmark::DoNotOptimize(
        run_placement(class_file, uclass_file, console_in, console_out));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void clubroll(benchmark::State& state) {
  const long n = state.range(0);
  const std::string list = class_list(n);
  const std::string answers = repeated("n\ny\nmember\n01-01-01\n", n / 2);
  for (auto _ : state) {
    std::istringstream uclass_file(list);
    std::ostringstream library_file;
    std::istringstream console_in(answers);
    std::ostringstream console_out;
    benchmark::DoNotOptimize(
        run_clubroll(uclass_file, library_file, console_in, console_out));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(placement)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(clubroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
