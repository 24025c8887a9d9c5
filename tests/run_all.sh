#!/usr/bin/env bash
# Builds everything and runs every test: the format check and the Python
# lint; the unit and end-to-end tests on the native build with the flags
# distributions turn on (the end-to-end ones under valgrind too); all of
# them again with AddressSanitizer and UndefinedBehaviorSanitizer, and with
# clang and libc++; a short fuzzing run of every fuzz target; the benchmark
# on a small list; the aarch64 and armhf builds with their unit and
# end-to-end tests under qemu; the unit and end-to-end tests of the 64-bit
# and 32-bit Windows programs under wine; and the release check less its
# clean root (the release's own suites on the programs it built, man pages,
# artifacts unpacked and run, two builds compared).
# First it proves what it needs (the table in DEVELOPING.md, tests/needs.sh): as
# root it installs what is missing, as anyone else it names it and stops.
# REQUIRE_WINDOWS=1 makes a Windows need that does not answer (a MinGW-w64
# compiler, either wine loader) a failure instead of a skip.
# At its end, and at a failure, it prints each stage's time. JOBS=N sets the
# jobs of every build and test (one a core by default).
set -euo pipefail
cd "$(dirname "$0")/.."

# Every build and test runs as many jobs as JOBS says, one a core by default
# (cmake --build and ctest read these).
JOBS=${JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS

# Each stage's name and time, printed on every way out, so that a stage that
# grows shows.
stage_names=()
stage_starts=()
stage() {
  stage_names+=("$1")
  stage_starts+=("$SECONDS")
  echo "== $1"
}
# A stage lasts until the next one starts, the last until now.
print_times() {
  local status=$? i took
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    took=$((${stage_starts[i + 1]:-$SECONDS} - stage_starts[i]))
    printf '%4d:%02d  %s\n' $((took / 60)) $((took % 60)) "${stage_names[i]}"
  done
  printf '%4d:%02d  all%s\n' $((SECONDS / 60)) $((SECONDS % 60)) \
    "$([ "$status" -eq 0 ] || echo ", failed in the last stage")"
  exit "$status"
}
trap print_times EXIT

stage "needs"
bash tests/needs.sh

stage "format"
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror
git ls-files '*.py' | xargs pyflakes3

stage "man pages"
mandoc -T lint -W warning man/placement.1 man/clubroll.1

for preset in test sanitized libcxx; do
  stage "$preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

stage "fuzzing"
bash fuzz/run.sh 15

stage "benchmark smoke (figures reported, never judged)"
bash bench/run.sh 2000

for preset in aarch64 armhf; do
  stage "$preset build under qemu"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The Windows stages ask the table's Windows rows, both wine loaders among
# them; needs.sh names the package of any that does not answer.
windows_tools=0
if bash tests/needs.sh windows; then
  windows_tools=1
elif [ "${REQUIRE_WINDOWS:-0}" = 1 ]; then
  echo "REQUIRE_WINDOWS=1: the Windows stages cannot run" >&2
  exit 1
fi

for preset in windows windows-i686; do
  stage "$preset build under wine"
  if [ "$windows_tools" = 1 ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
  else
    echo "SKIPPED: the $preset build and its tests under wine" \
      "(a Windows need does not answer)"
  fi
done

stage "release: its suites, and reproducible"
echo "   the release's own suites on the programs it built, two clones give"
echo "   the same bytes, and the sample chain runs through the programs inside"
echo "   each file"
if [ "$windows_tools" = 1 ]; then
  bash release/reproducible.sh --suites
else
  echo "SKIPPED: the release, which holds the Windows programs"
fi
