"""Runs one end-to-end suite. Its status is 0 when every case passed, 1 when
one failed, and 77 when every case was skipped (or there was none), which
the build declares as a skip, so that such a run never shows as passed."""

import sys
import unittest

EVERY_CASE_SKIPPED = 77


def main(name):
    suite = unittest.defaultTestLoader.loadTestsFromName(name)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == len(result.skipped):
        print(f"{name}: every case was skipped")
        return EVERY_CASE_SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
