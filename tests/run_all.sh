#!/usr/bin/env bash
# Builds everything and runs every test: the format check and the Python
# lint; the unit and end-to-end tests on the native build with the flags
# distributions turn on (the end-to-end ones under valgrind too); all of
# them again with AddressSanitizer and UndefinedBehaviorSanitizer, and with
# clang and libc++; a short fuzzing run of every fuzz target; the benchmark
# on a small list; the aarch64 and armhf builds with their unit and
# end-to-end tests under qemu; the unit and end-to-end tests of the 64-bit
# and 32-bit Windows programs under wine; and the quick release check (man
# pages, artifacts unpacked and run, two builds compared).
# First it checks the Debian packages it needs (tests/needs.txt): as root it
# installs the missing ones, as anyone else it names them and stops.
# REQUIRE_WINDOWS=1 makes the absence of a Windows cross compiler or of wine
# (either loader) a failure instead of a skip.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== needs"
bash tests/needs.sh

# Stops with the package that brings a missing command.
need() {
  if ! command -v "$1" >/dev/null; then
    echo "$1 is missing: install $2" >&2
    exit 1
  fi
}

echo "== format"
need clang-format clang-format
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror
need pyflakes3 python3-pyflakes
git ls-files '*.py' | xargs pyflakes3

echo "== man pages"
need mandoc mandoc
mandoc -T lint -W warning man/placement.1 man/clubroll.1

for preset in test sanitized libcxx; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== fuzzing"
bash fuzz/run.sh 15

echo "== benchmark smoke (figures reported, never judged)"
bash bench/run.sh 2000

for preset in aarch64 armhf; do
  echo "== $preset build under qemu"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

windows_tools=0
if command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v i686-w64-mingw32-g++-posix >/dev/null &&
   command -v wine >/dev/null && [ -x /usr/lib/wine/wine ]; then
  windows_tools=1
elif [ "${REQUIRE_WINDOWS:-0}" = 1 ]; then
  echo "REQUIRE_WINDOWS=1: a MinGW-w64 compiler or wine is missing (install" \
    "g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine32:i386)" >&2
  exit 1
fi

for preset in windows windows-i686; do
  echo "== $preset build under wine"
  if [ "$windows_tools" = 1 ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
  else
    echo "SKIPPED: the $preset build and its tests under wine" \
      "(a MinGW-w64 compiler or wine is missing)"
  fi
done

echo "== release, quick: two clones give the same bytes, and the sample chain"
echo "   runs through the programs inside each file"
if [ "$windows_tools" = 1 ]; then
  bash release/reproducible.sh --quick
else
  echo "SKIPPED: the release, which holds the Windows programs"
fi
