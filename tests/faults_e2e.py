"""Faults: a kill at any moment, a signal during a line of many writes, a
disk that fills up during a run, a line of 50 MB and a list of more
students than a 16-bit count holds. Nothing is lost but what was never
finished, and no file ever holds part of a line."""

import os
import random
import re
import resource
import shutil
import signal
import subprocess
import time
import unittest

from harness import (ANN, BOB, OUTPUT_BUFFER, PAUSE_PROMPT, RUNNER, RUNS,
                     SANITIZED, SEPARATOR, Case, Conversation, peak_memory,
                     students, traced)

LINE = 30  # a record line and its CR LF
MEMBER_LINE = 48  # a member line and its CR LF


def limited_file_size(limit):
    """Makes a child's files stop growing at `limit` bytes. The program
    itself must keep the limit's signal from killing it, so that the limit
    acts as a full disk."""
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


@unittest.skipIf(RUNNER, "the signal would reach the emulator, not the program")
class KillAtAnyMoment(Case):
    TRIALS = 6

    def kill_during(self, program, stdin_path, delay):
        with open(stdin_path, "rb") as stdin:
            process = subprocess.Popen(self.dir.command(program),
                                       stdin=stdin, stdout=subprocess.PIPE,
                                       cwd=self.dir.path)
        time.sleep(delay)
        process.kill()
        shown = process.stdout.read()
        process.stdout.close()
        process.wait()
        return shown

    def test_a_whole_line_for_every_student_finished(self):
        # (list size, answers for a student, what the console shows once a
        # student's line is due, a written line's length, the line written)
        cases = {
            "placement": (300000, b"11B\n", b"Update class for student ",
                          LINE, lambda line: line[:25] + b"11B\r\n"),
            "clubroll": (200000, b"y\nmember\n01-01-01\n", SEPARATOR,
                         MEMBER_LINE,
                         lambda line: line + b"MEMBER    01-01-01\r\n"),
        }
        # The delays come from a seed of their own, shown with every
        # failure, so that a failing run can be replayed: E2E_KILL_SEED=n.
        seed = int(os.environ.get("E2E_KILL_SEED", random.randrange(2**32)))
        delays = random.Random(seed)
        for program, (n, answer, due, length, line_of) in cases.items():
            with self.subTest(program=program, seed=seed):
                p = RUNS[program]
                lines = students(n)
                self.dir.write(p["input"], b"\r\n".join(lines) + b"\r\n")
                self.dir.write("answers", answer * n)
                for trial in range(self.TRIALS):
                    shown = self.kill_during(program, self.dir.file("answers"),
                                             delays.uniform(0.02, 0.4))
                    started = shown.count(due)
                    data = self.dir.read(p["output"])
                    what = f"trial {trial}, E2E_KILL_SEED={seed}"
                    self.assertEqual(len(data) % length, 0, what)
                    written = len(data) // length
                    self.assertIn(written, (started - 1, started), what)
                    self.assertEqual(data, b"".join(
                        line_of(l) for l in lines[:written]), what)


@unittest.skipIf(RUNNER, "traces the program's own calls")
@unittest.skipIf(SANITIZED, "the sanitizer's own writes move the count")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class SignalDuringALongLine(Case):
    """A line longer than the output's buffer takes many writes; a signal
    that ends the program, sent while they go out, ends it once the line is
    whole."""

    LONG = b"x" * (3 * OUTPUT_BUFFER + 3392)
    # The answers, and the line that the long answer makes after the first.
    CASES = {"placement": (b"11B\n" + LONG + b"\n", ANN[:25] + b"11B\r\n",
                           BOB[:25] + LONG + b"\r\n"),
             "clubroll": (b"y\nm\n1\ny\n" + LONG + b"\n2\n",
                          ANN[:25] + b"11BM         1       \r\n",
                          BOB[:25] + b"11C" + LONG.upper() + b"2       \r\n")}

    def traced(self, program, answers, *options):
        """Runs `program` under strace; returns its status, its output and
        the writes: (descriptor, bytes) each."""
        done, calls = traced(self.dir, self.dir.command(program),
                             ["-e", "trace=write", *options], input=answers,
                             stdout=subprocess.PIPE)
        matched = [re.match(r"write\((\d+), .*\)\s+=\s+(\d+)", line)
                   for line in calls]
        writes = [(int(call[1]), int(call[2])) for call in matched if call]
        return done.returncode, done.stdout, writes

    def test_the_line_is_whole_when_the_signal_takes_effect(self):
        for program, (answers, first, long_line) in self.CASES.items():
            p = RUNS[program]
            self.dir.write(p["input"], p["data"])
            _, _, writes = self.traced(program, answers)
            # The write that goes on with the long line after its first
            # part is in the file.
            output = [i for i, (fd, _) in enumerate(writes) if fd > 2]
            when = output[2] + 1
            for name in ("SIGTERM", "SIGINT", "SIGHUP", "SIGIO"):
                with self.subTest(program=program, signal=name):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    status, shown, _ = self.traced(
                        program, answers,
                        "-e", f"inject=write:signal={name}:when={when}")
                    self.assertEqual(status, -getattr(signal, name))
                    self.assertNotIn(PAUSE_PROMPT, shown)
                    self.assertEqual(self.dir.read(p["output"]),
                                     first + long_line)


@unittest.skipIf(RUNNER, "the limit would bind the emulator, not the program")
class DiskFillsUp(Case):
    """The real system's limit on a file's size, met by a short line and by
    one of many writes: the answers of whole_program_test's OnAFullDisk,
    which holds the same rule in memory on every build."""

    def run_limited(self, program, stdin, limit):
        done = subprocess.run(self.dir.command(program), input=stdin,
                              stdout=subprocess.PIPE, cwd=self.dir.path,
                              preexec_fn=limited_file_size(limit), timeout=60)
        return done.stdout, done.returncode

    # An answer longer than one write of the output buffer: the
    # file may take its first writes before the limit, and still keeps none
    # of that line.
    LONG = b"x" * (3 * OUTPUT_BUFFER + 3392)

    def test_placement_keeps_the_whole_lines_written_before(self):
        lines = students(6)
        self.dir.write("class.dat", b"\r\n".join(lines))
        # Room for three lines and part of a fourth.
        for what, fourth, room in (("short line", b"11B", 10),
                                   ("long line", self.LONG, 100000)):
            with self.subTest(what):
                shown, status = self.run_limited(
                    "placement", b"11B\n" * 3 + fourth + b"\n" + b"11B\n" * 2,
                    3 * LINE + room)
                self.assertEqual(status, 1)
                self.assertTrue(shown.endswith(
                    b"Update class for student 4\r\n" +
                    shown[shown.rindex(b"Id :"):]))
                self.assertTrue(shown.endswith(b"(3char) error in uclass.dat"))
                self.assertEqual(self.dir.read("uclass.dat"),
                                 b"".join(l[:25] + b"11B\r\n"
                                          for l in lines[:3]))

    def test_clubroll_keeps_the_whole_lines_written_before(self):
        lines = students(4)
        self.dir.write("uclass.dat", b"\r\n".join(lines))
        for what, third, room in (("short line", b"m", 20),
                                  ("long line", self.LONG, 100000)):
            with self.subTest(what):
                shown, status = self.run_limited(
                    "clubroll", b"y\nm\n1\n" * 2 + b"y\n" + third +
                    b"\n1\n" + b"y\nm\n1\n", 2 * MEMBER_LINE + room)
                self.assertEqual(status, 1)
                self.assertEqual(shown.count(b"-------------\r\n"), 3)
                self.assertTrue(shown.endswith(
                    b"-------------\r\nerror in librarydat"))
                self.assertEqual(self.dir.read("library.dat"),
                                 b"".join(l + b"M         1       \r\n"
                                          for l in lines[:2]))


@unittest.skipIf(RUNNER, "measures the program's own time and memory")
class LargeInput(Case):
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

    def run_to_the_end(self, program, answers):
        """Runs with the answers piped in; returns the exit status and what
        the console showed."""
        done = subprocess.run(self.dir.command(program), input=answers,
                              stdout=subprocess.PIPE, cwd=self.dir.path,
                              timeout=600)
        return done.returncode, done.stdout

    def test_more_students_than_a_16_bit_count_holds(self):
        # More members than 65535, so that a count that wraps shows; the
        # benchmark runs a million.
        n = 140000
        lines = students(n)
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        status, shown = self.run_to_the_end("placement", b"11B\n" * n)
        self.assertEqual(status, 0)
        self.assertIn(b"Update class for student %d\r\n" % n, shown)
        placed = [l[:25] + b"11B" for l in lines]
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(l + b"\r\n" for l in placed))
        status, shown = self.run_to_the_end(
            "clubroll", b"n\ny\nmember\n01-01-01\n" * (n // 2))
        self.assertEqual(status, 0)
        self.assertIn(b"\r\n     %d created in library.dat \r\n" % (n // 2),
                      shown)
        self.assertEqual(self.dir.read("library.dat"), b"".join(
            l + b"MEMBER    01-01-01\r\n" for l in placed[1::2]))


if __name__ == "__main__":
    unittest.main()
