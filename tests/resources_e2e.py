"""What a run costs, and how far it goes: the reads and writes of a run
counted with strace, a line of 50 MB and more students than a 16-bit
count holds, in linear time and bounded memory, an answer of any length,
memory that runs out under every limit, and a list whose first line ends
past 4 GiB, on every build. A case goes here when its promise is about
time, memory, the number of calls, or a size that a type or a limit of
the system bounds."""

import os
import resource
import shutil
import subprocess
import time
import unittest

from harness import (ANN, BOB, CLASS_LIST, CONSOLE_ERROR, Case, Conversation,
                     PAUSE, PAUSE_PROMPT, PLACED, POSITION, PROGRAMS, RUNNER,
                     IN_MEMORY, SANITIZED, UNDER_VALGRIND, calls_by_file,
                     peak_memory, students, traced)

STUDENTS = 200


def count_calls(trace):
    """Counts the reads and writes on the console and on the data files while
    they are open, by kind: ("write", "console"), ("read", "class.dat"), ...
    Calls on other descriptors (the loader's, a sanitizer's) are not ours."""
    counts = {}
    for name, file in calls_by_file(trace):
        if name in ("read", "write") and file and (
                file == "console" or file.endswith(".dat")):
            counts[(name, file)] = counts.get((name, file), 0) + 1
    return counts


def address_space_of(size):
    """What a run does first to have no more than `size` bytes of address
    space."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (size, size))
    return limit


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
        class_dat = b"".join(line + b"\r\n" for line in students(STUDENTS))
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
        uclass_dat = b"".join(line + b"\r\n" for line in students(STUDENTS))
        self.dir.write("uclass.dat", uclass_dat)
        answers = b"n\ny\nmember\n01-01-01\n" * (STUDENTS // 2)
        counts = self.calls("clubroll", answers)
        writes = sum(n for (name, _), n in counts.items() if name == "write")
        # the final message, then the pause's prompt and the end of its line
        self.assertEqual(writes, 2 * STUDENTS // 2 + 6 * STUDENTS // 2 + 3)
        self.assertEqual(counts[("write", "library.dat")], STUDENTS // 2)
        self.assertFewReads(counts, "console", len(answers))
        self.assertFewReads(counts, "uclass.dat", len(uclass_dat))


    def test_an_output_takes_one_open_or_three_behind_a_new_link(self):
        # An output that is there is opened once for writing, and so is one
        # that cannot be opened (a directory); one made behind a link at
        # most three times: as it is, to create it, and to create the link's
        # target. (Its copy reads it through an open of its own.)
        for program, p in PROGRAMS.items():
            for output in ("there", "a directory", "behind a new link"):
                with self.subTest(program=program, output=output):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    if output == "there":
                        self.dir.write(p.output, b"")
                    elif output == "a directory":
                        os.mkdir(self.dir.file(p.output))
                    else:
                        os.symlink("new.dat", self.dir.file(p.output))
                    _, trace = traced(self.dir, self.dir.command(program),
                                      ["-e", "trace=openat"],
                                      input=p.answers, stdout=subprocess.PIPE)
                    opens = [line for line in trace
                             if line.startswith("openat(") and
                             "O_RDONLY" not in line and
                             any(f'"{name}"' in line
                                 for name in (p.output, "new.dat"))]
                    self.assertLessEqual(
                        len(opens), 3 if output == "behind a new link" else 1,
                        trace)


@unittest.skipIf(UNDER_VALGRIND, "four gigabytes would take an hour there")
class ListPast4GiB(Case):
    """A first line that ends past 4 GiB, then one student: every size,
    offset and count on the way holds past 32 bits, on the 32-bit builds
    (under their emulators) as on the others. The line's gap is a hole of
    the file, which reads as zero bytes and takes no room; on a file system
    in memory, where there is one, it reads in a fraction of the time."""

    def test_both_students_come_through_byte_for_byte(self):
        self.dir = self.new_dir(under=IN_MEMORY)
        with open(self.dir.file("class.dat"), "wb") as f:
            f.write(ANN)
            f.seek(2**32 + 4096)
            f.write(b"\r\n" + BOB + b"\r\n")
        done = self.dir.run("placement", b"11B\n11C\n", timeout=600)
        self.assertEqual(done.status, 0)
        self.assertIn(b"Update class for student 2\r\n", done.stdout)
        self.assertTrue(done.stdout.endswith(PAUSE))
        self.assertEqual(self.dir.read("uclass.dat"), PLACED)


@unittest.skipIf(RUNNER, "measures the program's own time and memory")
class LargeInput(Case):
    """A long line of the list file, and a long list, read by the real
    program: time and memory grow with what a student keeps, not with the
    line. The line reader's own rule (only the columns that reach a student
    are kept) stands in the record tests, in memory."""

    def run_long_line(self, length):
        """Runs placement on a list whose first line has `length` more
        columns; returns the seconds until the pause and the peak memory of
        the program, read while it waits there."""
        ann, bob = students(2)
        # Written in pieces, so that this process stays small.
        with open(self.dir.file("class.dat"), "wb") as f:
            f.write(ann)
            for _ in range(length // 2**20):
                f.write(b"x" * 2**20)
            f.write(b"\r\n" + bob + b"\r\n")
        start = time.monotonic()
        talk = Conversation(self.dir, "placement")
        talk.answer(b"11B\n12C\n")
        talk.expect(PAUSE_PROMPT, timeout=60)
        seconds = time.monotonic() - start
        peak = peak_memory(talk.process.pid)
        talk.answer(b"x")
        self.assertEqual(talk.finish(), 0)
        self.assertEqual(self.dir.read("uclass.dat"),
                         ann[:25] + b"11B\r\n" + bob[:25] + b"12C\r\n")
        return seconds, peak

    def test_50_mb_line_in_linear_time_and_bounded_memory(self):
        small_time, small_peak = self.run_long_line(5 * 2**20)
        big_time, big_peak = self.run_long_line(50 * 2**20)
        # The line is passed over, never held: memory does not grow with it.
        self.assertLess(big_peak - small_peak, 2**20)
        # Ten times the line, ten times the time, with room for noise.
        self.assertLess(big_time, 30 * small_time + 2.0)

    def test_more_students_than_a_16_bit_count_holds(self):
        # More members than 65535, so that a count that wraps shows; the
        # benchmark runs a million.
        n = 140000
        lines = students(n)
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        done = self.dir.run("placement", b"11B\n" * n, timeout=600)
        self.assertEqual(done.status, 0)
        self.assertIn(b"Update class for student %d\r\n" % n, done.stdout)
        placed = [l[:25] + b"11B" for l in lines]
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(l + b"\r\n" for l in placed))
        done = self.dir.run("clubroll", b"n\ny\nmember\n01-01-01\n" * (n // 2),
                            timeout=600)
        self.assertEqual(done.status, 0)
        self.assertIn(b"\r\n     %d created in library.dat \r\n" % (n // 2),
                      done.stdout)
        self.assertEqual(self.dir.read("library.dat"), b"".join(
            l + b"MEMBER    01-01-01\r\n" for l in placed[1::2]))


@unittest.skipIf(RUNNER, "measures the program's own memory")
class MembershipAnswerInBoundedMemory(Case):
    """A long answer to the membership question, of which only the first
    byte counts: the console's line, not the list's, read in bounded
    memory."""

    def peak_memory(self, answer):
        self.dir.write("uclass.dat", PLACED)
        talk = Conversation(self.dir, "clubroll")
        talk.answer(answer + b"\nn\n")
        talk.expect(b" 0 created in library.dat \r\n\r\n" + PAUSE_PROMPT,
                    timeout=60)
        peak = peak_memory(talk.process.pid)
        talk.answer(b"x")
        self.assertEqual(talk.finish(), 0)
        self.assertEqual(self.dir.read("library.dat"), b"")
        return peak

    def test_a_100_mib_answer_costs_no_more_than_a_short_one(self):
        short = self.peak_memory(b"n")
        long = self.peak_memory(b"n" + b"x" * (100 * 2**20))
        self.assertLess(long - short, 2**20)


@unittest.skipIf(RUNNER or SANITIZED,
                 "the memory limit would bind the runner or sanitizer")
class AnswerPastTheMemoryLimit(Case):
    """An answer that cannot fit under the limit, for each program: the
    console is at fault and no line of it is written. MemoryRunsOut below
    sweeps the limits for one program and only holds that no run aborts;
    the allocation sweep (fault_sweep_test) fails each allocation in
    memory, where no real allocator stands."""

    def test_memory_exhausted_while_reading_an_answer(self):
        huge = b"x" * (80 * 2**20)
        cases = {"placement": (huge + b"\n", PROGRAMS["placement"].first_asked),
                 "clubroll": (b"y\n" + huge + b"\n",
                              PROGRAMS["clubroll"].first_asked + POSITION)}

        limit_memory = address_space_of(100 * 2**20)

        for program, (answers, shown) in cases.items():
            with self.subTest(program=program):
                # A folder of its own: the placement cut short leaves its
                # output marked as part-written, which no clubroll reads.
                self.dir = self.new_dir()
                p = PROGRAMS[program]
                self.dir.write(p.input, p.data)
                result = self.dir.run(program, answers,
                                      preexec_fn=limit_memory, timeout=60,
                                      stderr=subprocess.PIPE)
                self.assertRun(result, shown + CONSOLE_ERROR, 1)
                self.assertEqual(result.stderr, p.told(
                    b"there is not enough memory to read an answer: close"
                    b" other programs, then start " + program.encode()
                    + b" again"))
                self.assertEqual(self.dir.read(p.output), b"")


@unittest.skipIf(RUNNER or SANITIZED,
                 "the memory limit would bind the runner or sanitizer")
class MemoryRunsOut(Case):
    ANSWER = 40 * 2**20

    def baseline(self):
        """The address space of a run with short answers, at the pause."""
        self.dir.write("class.dat", CLASS_LIST)
        talk = Conversation(self.dir, "placement")
        talk.answer(b"11B\n11C\n")
        talk.expect(PAUSE_PROMPT)
        peak = peak_memory(talk.process.pid, "VmPeak")
        talk.answer(b"x")
        self.assertEqual(talk.finish(), 0)
        return peak

    def test_a_long_class_code_under_every_limit_never_aborts(self):
        # From a limit that leaves no room for the answer to one that leaves
        # room for three of it: each run ends as a normal one, or reports
        # the console, or the file it was writing; none is killed. Every
        # allocation failing in turn is the sweep's (fault_sweep_test); here
        # the real allocator meets a real limit, most closely around the
        # edges where the answer's growth stops fitting: near 100 MiB above
        # the baseline with libstdc++, near 75 MiB with libc++.
        base = self.baseline()
        code = b"x" * self.ANSWER
        whole = ANN[:25] + code + b"\r\n" + BOB[:25] + b"11C\r\n"
        endings = {0: 0, 1: 0}
        for extra_mib in (16, 68, 72, 76, 80, 92, 96, 100, 104, 128):
            limit = base + extra_mib * 2**20

            limit_memory = address_space_of(limit)

            with self.subTest(extra_mib=extra_mib):
                self.dir = self.new_dir()
                self.dir.write("class.dat", CLASS_LIST)
                done = self.dir.run("placement", code + b"\n11C\n",
                                    stderr=subprocess.PIPE,
                                    preexec_fn=limit_memory, timeout=60)
                self.assertIn(done.status, (0, 1))
                endings[done.status] += 1
                written = self.dir.read("uclass.dat")
                if done.status == 0:
                    self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(written, whole)
                else:
                    self.assertTrue(done.stdout.endswith(CONSOLE_ERROR)
                                    or done.stdout.endswith(b"error in uclass.dat"))
                    self.assertIn(written, (b"", ANN[:25] + code + b"\r\n"))
        # Both kinds of ending were met: the sweep reached the limits where
        # memory runs out, and those where it does not.
        self.assertTrue(endings[0] and endings[1], endings)


if __name__ == "__main__":
    unittest.main()
