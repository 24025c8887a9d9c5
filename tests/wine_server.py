"""Starts and stops the wine server of a build's prefix for a whole test run.

    python3 tests/wine_server.py start|stop

wine starts its server with the first program of a prefix when none is
running, and the server keeps that program's standard error (and the
streams it was handed) open for as long as it lives. A program under test
whose output a suite reads to its end would then never end for the suite
while another suite keeps the server busy: the suites would stall each
other. So the server is started here first, on no stream of any test, and
lives until the run's last test, which stops it. WINEPREFIX and the loader
(the first argument after start, else wine64) come from the environment
and the command line."""

import shutil
import subprocess
import sys


def server():
    return shutil.which("wineserver") or "/usr/lib/wine/wineserver64"


def start(loader):
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    # Persistent until stopped; it puts itself in the background once it
    # is ready, or ends at once where one is running already.
    subprocess.run([server(), "-p"], check=False, timeout=60, **quiet)
    subprocess.run([loader, "wineboot", "--init"], check=True, timeout=300,
                   **quiet)


def stop():
    subprocess.run([server(), "-k"], check=False, timeout=60)
    subprocess.run([server(), "-w"], check=False, timeout=60)


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("start", "stop"):
        print("usage: wine_server.py start [LOADER] | stop", file=sys.stderr)
        return 2
    if sys.argv[1] == "start":
        start(sys.argv[2] if len(sys.argv) > 2 else "wine64")
    else:
        stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
