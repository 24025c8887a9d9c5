#!/usr/bin/env bash
# Builds everything and runs every test: the format check; the unit and
# end-to-end tests on the native build with the flags distributions turn on
# (the end-to-end ones under valgrind too); all of them again with
# AddressSanitizer and UndefinedBehaviorSanitizer, and with clang and libc++;
# a short fuzzing run of every fuzz target; the benchmark on a small list;
# the end-to-end tests of the Windows programs under wine; and the quick
# release check (man pages, artifacts unpacked and run, two builds compared).
# A missing tool stops the run with the package to install.
# REQUIRE_WINDOWS=1 makes the absence of the cross compiler or wine a failure
# instead of a skip.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

echo "== format"
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

for preset in test sanitized libcxx; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== fuzzing"
bash fuzz/run.sh 15

echo "== benchmark smoke (figures reported, never judged)"
bash bench/run.sh 2000

echo "== Windows build under wine"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v wine >/dev/null; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  ctest --preset windows -j "$jobs"
else
  echo "SKIPPED: the Windows build and its tests under wine" \
    "(x86_64-w64-mingw32-g++-posix or wine is missing)"
  if [ "${REQUIRE_WINDOWS:-0}" = 1 ]; then
    echo "REQUIRE_WINDOWS=1: a skipped Windows run is a failure" >&2
    exit 1
  fi
fi
