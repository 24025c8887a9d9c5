"""Writes a zip archive of a folder that is the same bytes on every build:
entries sorted, every time the commit's (SOURCE_DATE_EPOCH), fixed modes.

    python3 make_zip.py ARCHIVE BASE FOLDER

stores FOLDER, a folder inside BASE, under its name relative to BASE."""

import os
import sys
import time
import zipfile


def entries(base, folder):
    """Every folder and file under base/folder, sorted, relative to base."""
    found = []
    for path, dirs, files in os.walk(os.path.join(base, folder)):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(path, name), base))
    found.append(folder)
    return sorted(found)


def main(archive, base, folder):
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
        for name in entries(base, folder):
            path = os.path.join(base, name)
            is_dir = os.path.isdir(path)
            info = zipfile.ZipInfo(name + ("/" if is_dir else ""), stamp)
            info.create_system = 3  # modes below are Unix modes
            mode = 0o40755 if is_dir else 0o100644
            info.external_attr = (mode << 16) | (0x10 if is_dir else 0)
            if is_dir:
                out.writestr(info, b"")
                continue
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                out.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main(*sys.argv[1:])
