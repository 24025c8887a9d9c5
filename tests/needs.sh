#!/usr/bin/env bash
# Checks that the Debian packages of tests/needs.txt are installed. As root
# it installs the missing ones with apt-get, updating its lists once first;
# as anyone else it names them, with the one command that installs them, and
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
while read -r package; do
  case "$package" in '' | '#'*) continue ;; esac
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then missing+=("$package"); fi
done < tests/needs.txt

if [ "${#missing[@]}" -eq 0 ]; then exit 0; fi
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # A package of another architecture (name:arch) needs it added first.
  for package in "${missing[@]}"; do
    case "$package" in
      *:*)
        arch=${package#*:}
        if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
          dpkg --add-architecture "$arch"
        fi
        ;;
    esac
  done
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "missing packages: ${missing[*]}" >&2
  foreign=$(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\(.*\)/\1/p' |
            sort -u | sed 's/^/sudo dpkg --add-architecture /; s/$/ \&\& /' |
            tr -d '\n')
  echo "install them with: ${foreign}sudo apt-get update &&" \
    "sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
