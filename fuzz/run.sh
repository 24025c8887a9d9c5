#!/usr/bin/env bash
# Builds the fuzz targets with clang and fuzzes each one for SECONDS (default
# 15), all at once, starting from the seed corpora here and the seeds that
# the build makes of the scenario files. New inputs go to a
# scratch corpus, never into the repository; a finding is left as a crash-*
# file in fuzz/findings/ and fails the run.
#   bash fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
# Every NAME_fuzz.cc of fuzz/ is a target, as fuzz/CMakeLists.txt builds.
targets=()
for source in fuzz/*_fuzz.cc; do
  name=${source##*/}
  targets+=("${name%_fuzz.cc}")
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/%/_fuzz}"

# Every seed, and every crash once found and kept as a seed, runs first.
ctest --test-dir build-fuzz -R _fuzz_seeds --output-on-failure

scratch=$(mktemp -d)
mkdir -p fuzz/findings
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  # The seeds that the build made from the scenario files, where it made any.
  scenario_seeds=build-fuzz/fuzz/scenario_seeds/$target
  [ -d "$scenario_seeds" ] || scenario_seeds=
  build-fuzz/bin/${target}_fuzz -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix=fuzz/findings/${target}- \
    "$scratch/$target" "fuzz/corpus/$target" ${scenario_seeds:+"$scenario_seeds"} \
    >"$scratch/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$scratch/$target.log" |
           grep -o '[0-9]*$')
    echo "fuzz $target: ${runs:-?} runs in ${seconds}s, no finding"
  else
    echo "fuzz $target: FINDING (see fuzz/findings/)"
    tail -n 30 "$scratch/$target.log"
    failed=1
  fi
done
rm -rf "$scratch"
exit "$failed"
