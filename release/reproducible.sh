#!/usr/bin/env bash
# Builds the release of the current commit twice, in two fresh clones at two
# different paths, one after the other, and checks that both give the same
# bytes. Each build also runs the sample chain through its files. The clones
# hold what is committed, not what is changed in the work tree.
#   bash release/reproducible.sh [--quick | --suites]   (see build.sh; with
#     --suites the first build runs the release's suites, the second none)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clones=("$work/first" "$work/second/at/another/path")
modes=("$@" "$@")
if [ "${1:-}" = --suites ]; then modes=(--suites --quick); fi
for i in "${!clones[@]}"; do
  clone=${clones[i]}
  git clone -q "$(pwd)" "$clone"
  echo "== release in $clone (${modes[i]:-full})"
  (cd "$clone" && bash release/build.sh ${modes[i]:+"${modes[i]}"} |
    grep -E '^(==|release|[0-9]+% tests passed|The following tests)')
done
status=0
for file in $(cd "${clones[0]}/dist" && ls); do
  if cmp -s "${clones[0]}/dist/$file" "${clones[1]}/dist/$file"; then
    echo "same bytes: $file"
  else
    echo "DIFFERENT: $file" >&2
    status=1
  fi
done
exit "$status"
