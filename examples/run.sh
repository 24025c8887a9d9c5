#!/usr/bin/env bash
# Builds both programs and runs them on a scratch copy of the sample class
# list, so that the samples here are never overwritten: first placement on
# class.dat, then clubroll on the uclass.dat it wrote. Answer at the prompts,
# or pass --answers to feed the sample answers of this folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-plain
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target placement clubroll \
  >/dev/null
scratch=$(mktemp -d)
cp "$root/examples/class.dat" "$scratch/"
cd "$scratch"
echo "Working in $scratch"
if [ "${1:-}" = --answers ]; then
  "$build/bin/placement" < "$root/examples/placement-answers.txt"
  echo
  "$build/bin/clubroll" < "$root/examples/clubroll-answers.txt"
else
  "$build/bin/placement"
  echo
  "$build/bin/clubroll"
fi
echo
for f in class.dat uclass.dat library.dat; do
  echo "--- $scratch/$f"
  cat "$f"
done
