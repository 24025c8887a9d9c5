"""System calls of a run, counted with strace: input is read a block at a
time, and each line or prompt that a run flushes is a single write."""

import re
import shutil
import subprocess
import unittest

from harness import RUNNER, Case, record

STUDENTS = 2000


def lines(n):
    return b"".join(record(b"S%03d" % (i % 1000), b"Student %d" % i, b"F",
                           b"10A") + b"\r\n" for i in range(n))


@unittest.skipIf(RUNNER, "counts the calls of the program itself")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class SystemCalls(Case):
    def calls(self, program, answers):
        log = self.dir.file("strace.log")
        with open(self.dir.file("answers"), "wb") as f:
            f.write(answers)
        with open(self.dir.file("answers"), "rb") as stdin:
            subprocess.run(["strace", "-o", log, "-e",
                            "trace=openat,read,write",
                            self.dir.command(program)[0]], stdin=stdin,
                           stdout=subprocess.DEVNULL, cwd=self.dir.path,
                           check=True, timeout=60)
        with open(log) as f:
            trace = f.read()
        # What the loader reads before the run opens its files is not ours.
        trace = trace[trace.index('.dat"'):]
        counts = {}
        for name, fd in re.findall(r"^(read|write)\((\d+),", trace, re.M):
            counts[(name, int(fd))] = counts.get((name, int(fd)), 0) + 1
        return counts

    def assertFewReads(self, counts, fd, size):
        # One read a 64 KiB block, and one more that meets the end.
        self.assertLessEqual(counts.get(("read", fd), 0), size // 65536 + 2)

    def test_placement_writes_four_times_a_student(self):
        class_dat = lines(STUDENTS)
        self.dir.write("class.dat", class_dat)
        answers = b"11B\n" * STUDENTS
        counts = self.calls("placement", answers)
        writes = sum(n for (name, _), n in counts.items() if name == "write")
        # count line, echo line, prompt, record line; then the pause's prompt
        # and the end of its line
        self.assertEqual(writes, 4 * STUDENTS + 2)
        self.assertEqual(counts[("write", 1)], 3 * STUDENTS + 2)
        self.assertFewReads(counts, 0, len(answers))
        self.assertFewReads(counts, 3, len(class_dat))

    def test_clubroll_writes_twice_a_student_skipped_and_six_times_a_member(self):
        uclass_dat = lines(STUDENTS)
        self.dir.write("uclass.dat", uclass_dat)
        answers = b"n\ny\nmember\n01-01-01\n" * (STUDENTS // 2)
        counts = self.calls("clubroll", answers)
        writes = sum(n for (name, _), n in counts.items() if name == "write")
        # the final message, then the pause's prompt and the end of its line
        self.assertEqual(writes, 2 * STUDENTS // 2 + 6 * STUDENTS // 2 + 3)
        self.assertFewReads(counts, 0, len(answers))
        self.assertFewReads(counts, 3, len(uclass_dat))


if __name__ == "__main__":
    unittest.main()
