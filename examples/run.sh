#!/usr/bin/env bash
# Builds both programs and runs them on a scratch copy of the sample class
# list, so that the samples here are never overwritten: first placement on
# class.dat, then clubroll on the uclass.dat it wrote. Answer at the prompts,
# or pass --answers to feed the sample answers of this folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target placement clubroll >/dev/null
scratch=$(mktemp -d)
cp "$root/examples/class.dat" "$scratch/"
cd "$scratch"
echo "Working in $scratch"
if [ "${1:-}" = --answers ]; then
  "$root/build/bin/placement" < "$root/examples/placement-answers.txt"
  echo
  "$root/build/bin/clubroll" < "$root/examples/clubroll-answers.txt"
else
  "$root/build/bin/placement"
  echo
  "$root/build/bin/clubroll"
fi
echo
for f in class.dat uclass.dat library.dat; do
  echo "--- $scratch/$f"
  cat "$f"
done
