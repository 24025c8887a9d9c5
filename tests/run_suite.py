"""Runs one end-to-end suite. Its status is 0 when every case passed, 1 when
one failed or a process of the suite's own was still running at its end
(it is killed), and 77 when every case was skipped (or there was none),
which the build declares as a skip, so that such a run never shows as
passed. Stopped by SIGTERM or SIGINT, it still ends what it started."""

import signal
import sys
import unittest

EVERY_CASE_SKIPPED = 77


def stop(signum, frame):
    raise SystemExit(128 + signum)


def left_running():
    """Kills what the suite's cases left running; their command lines."""
    harness = sys.modules.get("harness")
    return harness.end_own_processes() if harness else []


def main(name):
    signal.signal(signal.SIGTERM, stop)
    try:
        suite = unittest.defaultTestLoader.loadTestsFromName(name)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    finally:
        left = left_running()
        for line in left:
            print(f"{name}: left running: {line}")
    if left or not result.wasSuccessful():
        return 1
    if result.testsRun == len(result.skipped):
        print(f"{name}: every case was skipped")
        return EVERY_CASE_SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
