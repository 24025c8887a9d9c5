"""Unpacks each release file of a dist folder and runs the sample chain of
examples/ through the programs inside it: natively for the x86_64 tarball
and the amd64 package, under qemu for the aarch64 and armhf ones, under wine
for the Windows zips (64-bit and 32-bit). The console, the files and
the exit statuses must be the bytes that the native build's programs give,
up to the text of the pause, which on Windows is the command
interpreter's.

    python3 check_artifacts.py DIST VERSION NATIVE_BIN_DIR
"""

import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
OUR_PAUSE = b"Press any key to continue . . . \r\n"
INTERPRETER_PAUSE = b"Press any key to continue... "
# The ARM programs run under qemu, with the cross libraries as the root of a
# dynamic program's library paths.
QEMU_AARCH64 = ("qemu-aarch64", "-L", "/usr/aarch64-linux-gnu")
QEMU_ARM = ("qemu-arm", "-L", "/usr/arm-linux-gnueabihf")
# Each Linux architecture: the tarball's name, the package's, and how its
# programs run here.
ARCHES = {"x86_64": ("amd64", ()), "aarch64": ("arm64", QEMU_AARCH64),
          "armhf": ("armhf", QEMU_ARM)}
# Each Windows zip: the machine that its programs' headers name.
WINDOWS = {"x86_64": 0x8664, "i686": 0x14C}


def chain(placement, clubroll, runner=()):
    """Runs the sample chain; returns each program's console and status, and
    the files left behind."""
    scratch = tempfile.mkdtemp(prefix="release-chain-")
    try:
        shutil.copy(os.path.join(EXAMPLES, "class.dat"), scratch)
        runs = []
        for program, answers in ((placement, "placement-answers.txt"),
                                 (clubroll, "clubroll-answers.txt")):
            with open(os.path.join(EXAMPLES, answers), "rb") as given:
                done = subprocess.run(list(runner) + [program], stdin=given,
                                      stdout=subprocess.PIPE, cwd=scratch,
                                      timeout=120)
            runs.append((done.stdout.replace(INTERPRETER_PAUSE, OUR_PAUSE),
                         done.returncode))
        files = {}
        for name in sorted(os.listdir(scratch)):
            with open(os.path.join(scratch, name), "rb") as f:
                files[name] = f.read()
        return runs, files
    finally:
        shutil.rmtree(scratch)


def need(condition, what):
    if not condition:
        raise SystemExit(f"release check: {what}")


def main(dist, version, native_bin):
    expected = chain(os.path.join(native_bin, "placement"),
                     os.path.join(native_bin, "clubroll"))
    need(expected[0][0][1] == 0 and expected[0][1][1] == 0,
         "the native chain itself failed")
    need(b"SECRETARY" in expected[1]["library.dat"], "no member was written")
    top = f"school-records-{version}"
    unpacked = tempfile.mkdtemp(prefix="release-unpacked-")
    try:
        checks = [(f"tarball {arch}", check_tarball, arch) for arch in ARCHES]
        checks += [(f"deb {ARCHES[arch][0]}", check_deb, arch)
                   for arch in ARCHES]
        checks += [(f"zip {arch}", check_zip, arch) for arch in WINDOWS]
        for label, check, arch in checks:
            where = os.path.join(unpacked, label.replace(" ", "-"))
            os.mkdir(where)
            got = check(dist, version, top, where, arch)
            need(got == expected, f"{label}: the sample chain gave "
                 f"other bytes than the native build:\n{got}\n{expected}")
            print(f"release check: {label}: the sample chain "
                  "gives the native build's bytes")
    finally:
        shutil.rmtree(unpacked)


def check_tarball(dist, version, top, where, arch):
    name = f"{top}-linux-{arch}.tar.gz"
    with tarfile.open(os.path.join(dist, name)) as archive:
        names = archive.getnames()
        need(all(n == top or n.startswith(top + "/") for n in names),
             f"{name}: not all under {top}/")
        for needed in ("README", "CHANGELOG.md", "COPYRIGHT",
                       "sample/class.dat", "bin/placement",
                       "bin/clubroll", "share/man/man1/placement.1",
                       "share/man/man1/clubroll.1"):
            need(f"{top}/{needed}" in names, f"{name}: no {needed}")
        # The user's guide, not the developers'.
        need(not any(n.endswith("README.md") for n in names),
             f"{name}: holds the developers' README")
        guide = archive.extractfile(f"{top}/README").read()
        for told in (b"What each program overwrites", b"How the input ends",
                     b"Both programs on one folder",
                     b"Messages and exit status",
                     f"linux-{arch}.tar.gz".encode()):
            need(told in guide, f"{name}: the guide does not say {told}")
        archive.extractall(where)
    bin_dir = os.path.join(where, top, "bin")
    return chain(os.path.join(bin_dir, "placement"),
                 os.path.join(bin_dir, "clubroll"), ARCHES[arch][1])


def check_deb(dist, version, top, where, arch):
    deb_arch, runner = ARCHES[arch]
    deb = os.path.join(dist, f"school-records_{version}_{deb_arch}.deb")
    control = subprocess.run(["dpkg-deb", "-f", deb], stdout=subprocess.PIPE,
                             check=True, text=True).stdout
    # "Field: value" lines; a line that starts with a space goes on a value.
    fields = {}
    for line in control.splitlines():
        if not line.startswith(" "):
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    need((fields.get("Package"), fields.get("Version"),
          fields.get("Architecture")) == ("school-records", version, deb_arch),
         f"control fields: {fields}")
    for field in ("Maintainer", "Description"):
        need(fields.get(field, "").strip(), f"the package has no {field}")
    # Its programs use the system's libraries, found by dpkg-shlibdeps.
    for library in ("libc6", "libstdc++6"):
        need(library in fields.get("Depends", ""),
             f"the package does not depend on {library}")
    subprocess.run(["dpkg-deb", "-x", deb, where], check=True)
    for needed in ("usr/share/man/man1/placement.1.gz",
                   "usr/share/man/man1/clubroll.1.gz",
                   "usr/share/doc/school-records/README",
                   "usr/share/doc/school-records/examples/class.dat",
                   "usr/share/doc/school-records/changelog.gz",
                   "usr/share/doc/school-records/copyright"):
        need(os.path.exists(os.path.join(where, needed)), f"deb: no {needed}")
    return chain(os.path.join(where, "usr/bin/placement"),
                 os.path.join(where, "usr/bin/clubroll"), runner)


def machine_of(program):
    """The machine that a Windows program is made for, from its headers;
    None when it is no Windows program."""
    header = int.from_bytes(program[0x3C:0x40], "little")
    if program[:2] != b"MZ" or program[header:header + 4] != b"PE\0\0":
        return None
    return int.from_bytes(program[header + 4:header + 6], "little")


def check_zip(dist, version, top, where, arch):
    # The folder is named for the machine, as the zip is.
    top = f"{top}-windows-{arch}"
    name = f"{top}.zip"
    with zipfile.ZipFile(os.path.join(dist, name)) as archive:
        names = archive.namelist()
        for needed in ("placement.exe", "clubroll.exe", "sample/class.dat",
                       "README.txt", "CHANGELOG.txt", "COPYRIGHT.txt"):
            need(f"{top}/{needed}" in names, f"{name}: no {needed}")
        need(all(n.startswith(top + "/") for n in names),
             f"{name}: not all under {top}/")
        guide = archive.read(f"{top}/README.txt")
        for text in ("README.txt", "CHANGELOG.txt", "COPYRIGHT.txt"):
            need(b"\n" not in archive.read(f"{top}/{text}").replace(
                b"\r\n", b""), f"{text}: a line end other than CR LF")
        # The version that Windows shows in each program's properties.
        for exe in ("placement.exe", "clubroll.exe"):
            data = archive.read(f"{top}/{exe}")
            need(machine_of(data) == WINDOWS[arch],
                 f"{name}: {exe} is not a program for {arch}")
            for field in ("FileVersion", "ProductVersion"):
                need(field.encode("utf-16-le") in data and
                     version.encode("utf-16-le") in data,
                     f"{exe}: no {field} {version} in its resources")
        # What a clerk must know before the first double-click.
        for told in (b"Extract All", b'encodings, "ANSI" and',
                     b"the columns count letters",
                     b"Both programs at once", b"UTF-8 with BOM",
                     f"windows-{arch}.zip".encode()):
            need(told in guide, f"README.txt: does not say {told.decode()}")
        archive.extractall(where)
    prefix = os.path.join(where, "wine-prefix")
    os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all")
    subprocess.run(["wine", "wineboot", "--init"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    programs = os.path.join(where, top)
    got = chain(os.path.join(programs, "placement.exe"),
                os.path.join(programs, "clubroll.exe"), runner=["wine"])
    # wine's server writes its prefix for a moment after the last program
    # ends; it has to be gone before the folder is removed.
    subprocess.run(["wineserver", "-w"], timeout=120)
    return got


if __name__ == "__main__":
    main(*sys.argv[1:])
