// Both runs in memory over string streams, in students per second: the cost
// of our own code, apart from the system calls.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "clubroll_run.h"
#include "memory_run.h"
#include "placement_run.h"

namespace {

// A list of plain ASCII, or one saved as UTF-8 whose every name holds two
// letters of two bytes (Jos\u00e9 M\u00fcller), read by its letters.
std::string class_list(long n, Columns columns) {
  std::string list;
  for (long i = 0; i < n; ++i) {
    std::string name =
        columns == Columns::letters ? "Jos\xc3\xa9 M\xc3\xbc " : "Student ";
    name += std::to_string(i);
    name.resize(20 + name.size() - columns_of(name, columns), ' ');
    list += "S042" + name + "F10A\r\n";
  }
  return list;
}

std::string repeated(const std::string& piece, long n) {
  std::string all;
  for (long i = 0; i < n; ++i) all += piece;
  return all;
}

// Times `run` over a list of state.range(0) students, answered by `answers`,
// its columns counted as `columns` says.
void time_run(benchmark::State& state, Run run, const std::string& answers,
              Columns columns = Columns::bytes) {
  const long n = state.range(0);
  const std::string list = class_list(n, columns);
  for (auto _ : state) {
    std::istringstream input_file(list);
    std::ostringstream output_file;
    std::istringstream console_in(answers);
    std::ostringstream console_out;
    Answers_end answered;
    benchmark::DoNotOptimize(run(input_file, output_file, console_in,
                                 console_out, answered, columns));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void placement(benchmark::State& state) {
  time_run(state, run_placement, repeated("11B\n", state.range(0)));
}

void clubroll(benchmark::State& state) {
  time_run(state, run_clubroll,
           repeated("n\ny\nmember\n01-01-01\n", state.range(0) / 2));
}

void placement_utf8(benchmark::State& state) {
  time_run(state, run_placement, repeated("11B\n", state.range(0)),
           Columns::letters);
}

void clubroll_utf8(benchmark::State& state) {
  time_run(state, run_clubroll,
           repeated("n\ny\nmember\n01-01-01\n", state.range(0) / 2),
           Columns::letters);
}

}  // namespace

BENCHMARK(placement)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(clubroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(placement_utf8)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(clubroll_utf8)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
