"""System calls that fail on the real system, made to fail with strace: a
lock that the file system cannot give stops nothing, and a failing close
of each file is that file's message and status 1. A case goes here when
its promise is about one call's failure that no other suite's scenario
brings about."""

import re
import shutil
import subprocess
import unittest

from harness import (Case, PAUSE, PROGRAMS, RUNNER, traced)


@unittest.skipIf(RUNNER, "would fail the emulator's calls too")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class FailedCalls(Case):
    """System calls made to fail with strace: what the run bears, and what
    it reports."""

    def traced(self, program, *options):
        p = PROGRAMS[program]
        done, trace = traced(self.dir, self.dir.command(program), options,
                             input=p.answers + b"x",
                             stdout=subprocess.PIPE)
        return done, trace

    def test_a_lock_that_the_file_system_cannot_give_stops_nothing(self):
        for program, p in PROGRAMS.items():
            for error in ("ENOLCK", "EINVAL"):
                with self.subTest(program=program, error=error):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    done, _ = self.traced(
                        program, "-e", "trace=flock",
                        "-e", f"inject=flock:error={error}")
                    self.assertEqual(done.status, 0)
                    self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p.output), p.written)

    # The frame's rule for a failing close or sync stands in memory in
    # program_test (AFailingSyncOrCloseOfTheOutputIsReportedWithoutPause),
    # which runs under wine and the sanitizers too, and the sweep fails each
    # close in turn; here the real close fails, with its real descriptors.
    # durability_e2e's OnStableStorage fails the real sync.
    def test_a_failing_close_of_each_file(self):
        for program, p in PROGRAMS.items():
            self.dir = self.new_dir()
            self.dir.write(p.input, p.data)
            # Which of the program's closes is each file's.
            _, trace = self.traced(program, "-e", "trace=openat,close")
            fds, closes = {}, []
            for line in trace:
                call = re.match(r'(\w+)\((?:AT_FDCWD, "([^"]*)"|(\d+)).*= (-?\d+)',
                                line)
                if not call:
                    continue
                name, path, fd, result = call.groups()
                if name == "openat" and int(result) >= 0:
                    fds[int(result)] = path
                elif name == "close":
                    closes.append(fds.pop(int(fd), None))
            for file, status in ((p.output, 1), (p.input, 0)):
                with self.subTest(program=program, failing=file):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    when = closes.index(file) + 1
                    done, _ = self.traced(
                        program, "-e", "trace=close",
                        "-e", f"inject=close:error=EIO:when={when}")
                    self.assertEqual(done.status, status, done.stdout)
                    if status:
                        self.assertTrue(done.stdout.endswith(p.error))
                    else:  # all of it was read: nothing is lost
                        self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p.output), p.written)


if __name__ == "__main__":
    unittest.main()
