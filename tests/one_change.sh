#!/usr/bin/env bash
# Makes one change of one line in the shipped code, builds, runs a test
# command, and puts the line back, whatever happens: so that a new branch
# of the code is seen to turn a test red once before it lands.
#
#   bash tests/one_change.sh [--preset NAME] FILE SED-EXPRESSION TARGETS -- COMMAND...
#
# Prints "caught" and ends 0 when COMMAND fails with the change; "missed"
# (status 1) when it passes; "does not build" (status 2), or "no change"
# (status 3) when the expression changes nothing in FILE. A COMMAND that
# has not ended after ONE_CHANGE_SECONDS (300) is stopped, and counts as
# failing: the change made it hang. TARGETS are the build's targets that
# COMMAND runs, spaces between them, in one word. The build is left with
# the change in it: build again before trusting it.
set -uo pipefail
cd "$(dirname "$0")/.."
preset=test
if [ "${1:-}" = --preset ]; then preset=$2; shift 2; fi
if [ $# -lt 5 ] || [ "$4" != -- ]; then
  sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
  exit 64
fi
file=$1 expression=$2 targets=$3
shift 4
kept=$(mktemp)
cp "$file" "$kept"
trap 'cp "$kept" "$file"; rm -f "$kept"' EXIT
trap 'exit 130' INT TERM
sed -i "$expression" "$file"
if cmp -s "$file" "$kept"; then echo "no change: $expression"; exit 3; fi
# shellcheck disable=SC2086
if ! cmake --build --preset "$preset" --target $targets >/dev/null 2>&1; then
  echo "does not build: $expression"
  exit 2
fi
if timeout "${ONE_CHANGE_SECONDS:-300}" "$@" >/dev/null 2>&1; then
  echo "missed: $expression"
  exit 1
fi
echo "caught: $expression"
