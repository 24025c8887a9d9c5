#!/usr/bin/env bash
# Proves what the test command needs, from the one table of it: the rows
# between the "needs" marks of DEVELOPING.md, each a Debian package, the
# stages that use it and a command that proves it.
#   bash tests/needs.sh         every row. As root it installs the package
#                               of each row whose proof does not answer
#                               (updating apt's lists once first), then asks
#                               every proof again and fails with the package
#                               of any that still does not answer; as anyone
#                               else it names the missing packages, with the
#                               one command that installs them, and fails.
#   bash tests/needs.sh STAGE   the rows whose stages name STAGE (windows,
#                               release, ...) only; installs nothing, and
#                               fails with the package of each that does not
#                               answer.
set -euo pipefail
cd "$(dirname "$0")/.."

# The table's rows, one a line: package, stages and proof, split by tabs.
# A row of another shape (a proof with a | in it, say) is an error, not a
# row left out.
rows() {
  sed -n '/^<!-- needs:/,/^<!-- end of needs -->/p' DEVELOPING.md |
    awk -F'|' '
      function cell(text) {
        gsub(/^[ `]+|[ `]+$/, "", text)
        return text
      }
      /^\|/ && $2 !~ /Package|---/ {
        if (NF != 5) {
          print "needs: a row of DEVELOPING.md that is not package | stages |" \
            " proof: " $0 > "/dev/stderr"
          exit 1
        }
        printf "%s\t%s\t%s\n", cell($2), cell($3), cell($4)
      }'
}

# The rows of the table whose proof does not answer, among those of stage
# $1 (all of them when $1 is empty).
unanswered() {
  local package stages proof
  while IFS=$'\t' read -r package stages proof; do
    if [ -n "$1" ] && ! [[ ", $stages," == *", $1,"* ]]; then continue; fi
    if ! bash -c "$proof" </dev/null >/dev/null 2>&1; then
      printf '%s\t%s\n' "$package" "$proof"
    fi
  done <<<"$table"
}

# Fails, naming each row of $1 with the package that brings its command.
fail_with() {
  local package proof
  while IFS=$'\t' read -r package proof; do
    echo "needs: \`$proof\` does not answer: install $package" >&2
  done <<<"$1"
  exit 1
}

table=$(rows) || exit 1
if [ -z "$table" ]; then
  echo "needs: no table of needs between the marks of DEVELOPING.md" >&2
  exit 1
fi

stage=${1:-}
missing=$(unanswered "$stage")
if [ -z "$missing" ]; then exit 0; fi
if [ -n "$stage" ]; then fail_with "$missing"; fi

packages=$(cut -f1 <<<"$missing" | tr '\n' ' ')
packages=${packages% }
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: $packages" >&2
  foreign=$(tr ' ' '\n' <<<"$packages" | sed -n 's/.*:\(.*\)/\1/p' |
    sort -u | sed 's/^/sudo dpkg --add-architecture /; s/$/ \&\& /' |
    tr -d '\n')
  echo "install them with: ${foreign}sudo apt-get update &&" \
    "sudo apt-get install $packages" >&2
  exit 1
fi

echo "installing: $packages"
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (name:arch) needs it added first.
for arch in $(tr ' ' '\n' <<<"$packages" | sed -n 's/.*:\(.*\)/\1/p' |
  sort -u); do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    dpkg --add-architecture "$arch"
  fi
done
apt-get update -qq
# shellcheck disable=SC2086 # one word a package
apt-get install -y -qq $packages >/dev/null

# A package can install and still leave its command out (a loader that
# another package was enough for): each proof is asked again.
missing=$(unanswered "")
if [ -n "$missing" ]; then fail_with "$missing"; fi
