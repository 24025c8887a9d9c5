#!/usr/bin/env bash
# Builds everything and runs every test: the format check, the unit and
# end-to-end tests on a plain build (the end-to-end ones under valgrind too),
# all of them again on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzzing run of every fuzz target, the
# benchmark on a small list, and the end-to-end tests of the Windows programs
# under wine when the cross compiler and wine are here.
# REQUIRE_WINDOWS=1 makes their absence a failure instead of a skip.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

echo "== format"
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

for variant in plain sanitized; do
  echo "== $variant build"
  dir=build
  flags=(-DWARNINGS_AS_ERRORS=ON -DSANITIZE=OFF -DE2E_MEMCHECK=ON)
  if [ "$variant" = sanitized ]; then
    dir=build-sanitized
    flags=(-DWARNINGS_AS_ERRORS=ON -DSANITIZE=ON -DE2E_MEMCHECK=OFF)
  fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done

echo "== fuzzing"
bash fuzz/run.sh 15

echo "== benchmark smoke (figures reported, never judged)"
bash bench/run.sh 2000

echo "== Windows build under wine"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v wine >/dev/null; then
  cmake -S . -B build-win -DWARNINGS_AS_ERRORS=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build build-win -j "$jobs"
  ctest --test-dir build-win -j "$jobs" --output-on-failure
else
  echo "SKIPPED: the Windows build and its tests under wine" \
    "(x86_64-w64-mingw32-g++-posix or wine is missing)"
  if [ "${REQUIRE_WINDOWS:-0}" = 1 ]; then
    echo "REQUIRE_WINDOWS=1: a skipped Windows run is a failure" >&2
    exit 1
  fi
fi
