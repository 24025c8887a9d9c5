#!/usr/bin/env bash
# Builds everything and runs every test: the format check, the unit and
# end-to-end tests on a plain build, then all of them again on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

echo "== format"
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

for variant in plain sanitized; do
  echo "== $variant build"
  dir=build
  flags=(-DWARNINGS_AS_ERRORS=ON -DSANITIZE=OFF)
  if [ "$variant" = sanitized ]; then
    dir=build-sanitized
    flags=(-DWARNINGS_AS_ERRORS=ON -DSANITIZE=ON)
  fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done
