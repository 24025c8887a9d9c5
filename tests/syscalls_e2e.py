"""System calls of a run, counted with strace: input is read a block at a
time, and each line or prompt that a run flushes is a single write."""

import re
import shutil
import subprocess
import unittest

from harness import PAUSE, RUNNER, RUNS, Case, record, traced

STUDENTS = 2000


def lines(n):
    return b"".join(record(b"S%03d" % (i % 1000), b"Student %d" % i, b"F",
                           b"10A") + b"\r\n" for i in range(n))


def count_calls(trace):
    """Counts the reads and writes on the console and on the data files while
    they are open, by kind: ("write", "console"), ("read", "class.dat"), ...
    Calls on other descriptors (the loader's, a sanitizer's) are not ours."""
    names = {0: "console", 1: "console"}
    counts = {}
    for line in trace:
        call = re.match(r'(\w+)\((\d+|AT_FDCWD)(?:, "([^"]*)")?.*= (-?\d+)', line)
        if not call:
            continue
        name, fd, path, result = call.groups()
        if name == "openat" and path.endswith(".dat"):
            names[int(result)] = path
        elif name == "close":
            names.pop(int(fd), None)
        elif name in ("read", "write") and int(fd) in names:
            key = (name, names[int(fd)])
            counts[key] = counts.get(key, 0) + 1
    return counts


@unittest.skipIf(RUNNER, "would count the calls of the emulator too")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class SystemCalls(Case):
    def calls(self, program, answers):
        with open(self.dir.file("answers"), "wb") as f:
            f.write(answers)
        with open(self.dir.file("answers"), "rb") as stdin:
            _, trace = traced(self.dir, self.dir.command(program),
                              ["-e", "trace=openat,close,read,write"],
                              stdin=stdin, stdout=subprocess.DEVNULL,
                              check=True)
        return count_calls(trace)

    def assertFewReads(self, counts, source, size):
        # One read a 64 KiB block, and one more that meets the end (the
        # console's pause may take one more).
        self.assertLessEqual(counts[("read", source)], size // 65536 + 3)

    def test_placement_writes_four_times_a_student(self):
        class_dat = lines(STUDENTS)
        self.dir.write("class.dat", class_dat)
        answers = b"11B\n" * STUDENTS
        counts = self.calls("placement", answers)
        writes = sum(n for (name, _), n in counts.items() if name == "write")
        # count line, echo line, prompt, record line; then the pause's prompt
        # and the end of its line
        self.assertEqual(writes, 4 * STUDENTS + 2)
        self.assertEqual(counts[("write", "uclass.dat")], STUDENTS)
        self.assertFewReads(counts, "console", len(answers))
        self.assertFewReads(counts, "class.dat", len(class_dat))

    def test_clubroll_writes_twice_a_student_skipped_and_six_times_a_member(self):
        uclass_dat = lines(STUDENTS)
        self.dir.write("uclass.dat", uclass_dat)
        answers = b"n\ny\nmember\n01-01-01\n" * (STUDENTS // 2)
        counts = self.calls("clubroll", answers)
        writes = sum(n for (name, _), n in counts.items() if name == "write")
        # the final message, then the pause's prompt and the end of its line
        self.assertEqual(writes, 2 * STUDENTS // 2 + 6 * STUDENTS // 2 + 3)
        self.assertEqual(counts[("write", "library.dat")], STUDENTS // 2)
        self.assertFewReads(counts, "console", len(answers))
        self.assertFewReads(counts, "uclass.dat", len(uclass_dat))


@unittest.skipIf(RUNNER, "would fail the emulator's calls too")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class FailedCalls(Case):
    """System calls made to fail with strace: what the run bears, and what
    it reports."""

    def traced(self, program, *options):
        p = RUNS[program]
        done, trace = traced(self.dir, self.dir.command(program), options,
                             input=p["answers"] + b"x",
                             stdout=subprocess.PIPE)
        return done.stdout, done.returncode, trace

    def test_a_lock_that_the_file_system_cannot_give_stops_nothing(self):
        for program, p in RUNS.items():
            for error in ("ENOLCK", "EINVAL"):
                with self.subTest(program=program, error=error):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    shown, status, _ = self.traced(
                        program, "-e", "trace=flock",
                        "-e", f"inject=flock:error={error}")
                    self.assertEqual(status, 0)
                    self.assertTrue(shown.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p["output"]), p["written"])

    def test_a_failing_close_of_each_file(self):
        for program, p in RUNS.items():
            self.dir = self.new_dir()
            self.dir.write(p["input"], p["data"])
            # Which of the program's closes is each file's.
            _, _, trace = self.traced(program, "-e", "trace=openat,close")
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
            for file, status in ((p["output"], 1), (p["input"], 0)):
                with self.subTest(program=program, failing=file):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    when = closes.index(file) + 1
                    shown, got, _ = self.traced(
                        program, "-e", "trace=close",
                        "-e", f"inject=close:error=EIO:when={when}")
                    self.assertEqual(got, status, shown)
                    if status:
                        self.assertTrue(shown.endswith(p["error"]))
                    else:  # all of it was read: nothing is lost
                        self.assertTrue(shown.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p["output"]), p["written"])


if __name__ == "__main__":
    unittest.main()
