#!/usr/bin/env bash
# Builds the programs and the benchmarks with optimisation and runs them: the
# programs as whole processes on lists of 10,000, 100,000 and 1,000,000
# students (or the sizes given), each beside its floor, then the runs in
# memory.
#   bash bench/run.sh [STUDENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target placement clubroll process_bench run_bench floor unkept >/dev/null
FLOOR="$PWD/build-bench/bin/floor" UNKEPT="$PWD/build-bench/bin/unkept" \
  build-bench/bin/process_bench build-bench/bin/placement \
  build-bench/bin/clubroll "$@"
echo
if [ $# -gt 0 ]; then
  # A quick look: each benchmark for a short while only.
  build-bench/bin/run_bench --benchmark_min_time=0.05
else
  build-bench/bin/run_bench
fi
