#!/usr/bin/env bash
# Builds the release into dist/ at the root of the repository:
#   school-records-<version>-windows-x86_64.zip  the Windows programs, a
#   school-records-<version>-windows-i686.zip    sample and the guide, for
#                                                64-bit and 32-bit Windows
#   school-records-<version>-linux-x86_64.tar.gz the Linux programs (static),
#   school-records-<version>-linux-aarch64.tar.gz  the guide, a sample and
#   school-records-<version>-linux-armhf.tar.gz  the man pages, for x86_64,
#                                                aarch64 and 32-bit ARM
#   school-records_<version>_amd64.deb           the Debian packages (their
#   school-records_<version>_arm64.deb           programs linked against the
#   school-records_<version>_armhf.deb           system's libraries)
#   SHA256SUMS                                   the sums of those eight
# It runs the end-to-end tests on the programs it built (natively, under
# qemu for the ARM builds and under wine for Windows), Debian's checker on
# the packages, then the sample chain through the programs inside each file.
# Two runs of the same commit give the same bytes, wherever and whenever
# they run: every time stamp is the commit's.
# The full check then runs the test command in a clean root
# (release/clean_root.sh, as root).
#   bash release/build.sh [--quick | --suites]
#     --quick   leaves out the test suites and the clean root
#     --suites  leaves out the clean root only (what the test command runs)
# The clean root needs root: for anyone else the full check says so and
# leaves it out, as --suites does. JOBS=N sets the jobs of every build and
# test (one a core by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# Every build and test runs as many jobs as JOBS says, one a core by default
# (cmake --build and ctest read these).
JOBS=${JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS

quick=0
clean_root=1
case "${1:-}" in
  --quick) quick=1 clean_root=0 ;;
  --suites) clean_root=0 ;;
  "") ;;
  *)
    echo "usage: bash release/build.sh [--quick | --suites]" >&2
    exit 2
    ;;
esac

# The release's needs are the release rows of the table in DEVELOPING.md.
if ! bash tests/needs.sh release; then
  echo "release: a need does not answer (see the table of needs in DEVELOPING.md)" >&2
  exit 1
fi

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022

echo "== release: builds"
for preset in release release-windows release-windows-i686 release-aarch64 \
  release-armhf deb deb-aarch64 deb-armhf; do
  cmake --preset "$preset" >/dev/null
  targets=(placement clubroll)
  # The Windows suites plant a program of their own where a search for the
  # command interpreter might find it, and read a console window's text.
  case $preset in release-windows*) targets+=(planted console_window) ;; esac
  cmake --build --preset "$preset" --target "${targets[@]}"
done
# The packages' programs keep no compiler's note, which Debian's checker
# flags.
for program in placement clubroll; do
  objcopy --remove-section=.comment "$root/build-deb/bin/$program"
  aarch64-linux-gnu-objcopy --remove-section=.comment \
    "$root/build-deb-aarch64/bin/$program"
  arm-linux-gnueabihf-objcopy --remove-section=.comment \
    "$root/build-deb-armhf/bin/$program"
done
cmake --build --preset release --target man_pages >/dev/null
native=$root/build-release
windows=$root/build-release-windows
# The one version: the build's, as the programs themselves tell it.
version=$("$native/bin/placement" --version | tr -d '\r' | cut -d' ' -f2)
top=school-records-$version

if [ "$quick" = 0 ]; then
  echo "== release: end-to-end tests of the built programs"
  ctest --preset release
  ctest --preset release-aarch64
  ctest --preset release-armhf
  ctest --preset release-windows
  ctest --preset release-windows-i686
fi

echo "== release: packing $top"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -rf dist
mkdir -p dist

# Windows: the programs, a sample list in a folder of its own, the guide,
# the changelog and the copyright, with Windows' line ends, in a folder
# named for the machine, as the zip is: the two zips never unpack onto one
# folder.
pack_windows() {
  local build=$1 arch=$2
  local folder=$top-windows-$arch
  local win=$stage/windows-$arch/$folder
  mkdir -p "$win/sample"
  cp "$build/bin/placement.exe" "$build/bin/clubroll.exe" "$win/"
  cp examples/class.dat "$win/sample/"
  sed 's/$/\r/' release/README.txt > "$win/README.txt"
  sed 's/$/\r/' CHANGELOG.md > "$win/CHANGELOG.txt"
  sed 's/$/\r/' release/copyright > "$win/COPYRIGHT.txt"
  python3 release/make_zip.py "dist/$folder.zip" "$stage/windows-$arch" \
    "$folder"
}
pack_windows "$windows" x86_64
pack_windows "$root/build-release-windows-i686" i686

# Linux: a tree to unpack anywhere, with fixed owners, modes and times: the
# user's guide, the changelog and the copyright at its top, the programs,
# their manual pages and a sample.
pack_linux() {
  local build=$1 arch=$2
  local linux=$stage/linux-$arch/$top
  mkdir -p "$linux/bin" "$linux/share/man/man1" "$linux/sample"
  cp release/README.user "$linux/README"
  cp CHANGELOG.md "$linux/CHANGELOG.md"
  cp release/copyright "$linux/COPYRIGHT"
  cp "$build/bin/placement" "$build/bin/clubroll" "$linux/bin/"
  cp man/placement.1 man/clubroll.1 "$linux/share/man/man1/"
  cp examples/class.dat "$linux/sample/"
  find "$linux" -type d -exec chmod 0755 {} +
  find "$linux" -type f -exec chmod 0644 {} +
  chmod 0755 "$linux/bin/"*
  tar --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -C "$stage/linux-$arch" -cf - "$top" |
    gzip -n -9 > "dist/$top-linux-$arch.tar.gz"
}
pack_linux "$native" x86_64
pack_linux "$root/build-release-aarch64" aarch64
pack_linux "$root/build-release-armhf" armhf

# Debian: the packages of the builds linked against the system's libraries.
for build in build-deb build-deb-aarch64 build-deb-armhf; do
  (cd "$root/$build" && cpack -G DEB -B "$stage/$build" >/dev/null)
  cp "$stage/$build/"*.deb dist/
done

(cd dist && sha256sum -- *.zip *.tar.gz *.deb > SHA256SUMS)

echo "== release: Debian's checker"
# Every tag it prints, of any level it shows, fails the release.
# (Its notice that it runs as root is no tag.)
code=0
tags=$(lintian dist/*.deb 2>"$stage/lintian.err") || code=$?
grep -v 'running with root privileges' "$stage/lintian.err" >&2 || true
if [ -n "$tags" ] || [ "$code" -gt 1 ]; then
  echo "$tags" >&2
  exit 1
fi
echo "lintian: no tag"

echo "== release: the sample chain through each file"
python3 release/check_artifacts.py dist "$version" "$native/bin"
(cd dist && sha256sum -c SHA256SUMS)

# The full check also runs the test command as CI runs it, in a clean root
# where nothing was installed by hand; it needs root.
if [ "$clean_root" = 1 ]; then
  echo "== release: the test command in a clean root"
  if [ "$(id -u)" -eq 0 ]; then
    bash release/clean_root.sh
  else
    echo "SKIPPED: the clean root, which needs root"
  fi
fi
