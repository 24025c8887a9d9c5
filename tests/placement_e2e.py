"""placement's dialogue, byte for byte: class.dat in, what it shows and
asks for each student, and uclass.dat out. A case goes here when its
promise is about what placement reads, shows or writes for its answers."""

import os
import subprocess
import unittest

from harness import (ANN, BOB, Case, PAUSE, PROMPT, UNDER_WINE, echo,
                     placed_line, record)

CIA = record(b"S044", b"Cia Lund", b"F", b"10C")


def dialogue(*lines):
    """What placement shows for the given record lines, in order."""
    return b"".join(b"Update class for student %d\r\n" % n + echo(line) + PROMPT
                    for n, line in enumerate(lines, 1))


class Placement(Case):
    def run_placement(self, class_dat, answers):
        self.dir.write("class.dat", class_dat)
        return self.dir.run("placement", answers)

    def test_one_student_from_list_to_updated_list(self):
        result = self.run_placement(ANN + b"\r\n", b"11B\r\n")
        self.assertRun(result,
                       b"Update class for student 1\r\n"
                       b"Id :S042 Name:Ann Smith            sex: F class: 10A\r\n"
                       b"Enter class given to student (3char) " + PAUSE)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"S042Ann Smith           F11B\r\n")

    def test_line_ends_and_the_bytes_26_and_13(self):
        students = [ANN, BOB, CIA]
        cases = {
            "CR LF": (b"\r\n".join(students) + b"\r\n", students),
            "LF alone": (b"\n".join(students) + b"\n", students),
            "no line end at the end": (b"\n".join(students), students),
            "CR inside a line": (b"S0\r42" + ANN[4:] + b"\r\n", [ANN]),
            "byte 26 ends the list":
                (ANN + b"\r\nS043Bob\x1aJones\r\n" + CIA + b"\r\n",
                 [ANN, b"S043Bob"]),
            "empty list": (b"", []),
            "blank short lines carry no student":
                (b"\r\n   \r\n" + ANN + b"\r\n\r\n", [ANN]),
        }
        for what, (class_dat, shown) in cases.items():
            with self.subTest(what):
                result = self.run_placement(class_dat, b"1\n2\n3\n")
                self.assertRun(result, dialogue(*shown) + PAUSE)
                self.assertEqual(
                    self.dir.read("uclass.dat"),
                    b"".join(placed_line(line, b"%d" % n)
                             for n, line in enumerate(shown, 1)))

    def test_line_lengths(self):
        head = ANN[:25]
        lines = [head, head + b"1", head + b"10", ANN + b"x" * 12, b"S045Di"]
        result = self.run_placement(b"\r\n".join(lines) + b"\r\n",
                                    b"a\nb\nc\nd\ne\n")
        self.assertRun(result, dialogue(*lines) + PAUSE)
        self.assertEqual(self.dir.read("uclass.dat"),
                         placed_line(head, b"a") + placed_line(head, b"b") +
                         placed_line(head, b"c") + placed_line(head, b"d") +
                         placed_line(b"S045Di", b"e"))

    def test_answers_are_kept_as_typed(self):
        answers = [b"11b", b" 1 ", b"", b"ABCD", b"\x80\x00\xff"]
        lines = [ANN] * len(answers)
        result = self.run_placement(b"\n".join(lines),
                                    b"\r\n".join(answers) + b"\r\n")
        self.assertRun(result, dialogue(*lines) + PAUSE)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(placed_line(ANN, a) for a in answers))

    def test_every_byte_value_but_the_line_bytes_passes_unchanged(self):
        odd = bytes(b for b in range(256) if b not in (10, 13, 26))
        lines = [odd[i:i + 28] for i in range(0, 28 * 9, 28)]
        result = self.run_placement(b"\n".join(lines), b"")
        self.assertRun(result, dialogue(*lines) + PAUSE)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(placed_line(line, b"") for line in lines))

    def test_after_the_end_of_the_answers_every_class_is_empty(self):
        cases = {
            "last answer without line end": (b"7A", [b"7A", b"", b""]),
            "byte 26 in the answers": (b"7A\n8\x1a9B\n", [b"7A", b"8", b""]),
            "byte 13 inside an answer": (b"7\rA\r\n\r8\n", [b"7A", b"8", b""]),
            "no answers": (b"", [b"", b"", b""]),
        }
        for what, (answers, classes) in cases.items():
            with self.subTest(what):
                result = self.run_placement(ANN + b"\n" + BOB + b"\n" + CIA,
                                            answers)
                self.assertRun(result, dialogue(ANN, BOB, CIA) + PAUSE)
                self.assertEqual(
                    self.dir.read("uclass.dat"),
                    b"".join(placed_line(line, c)
                             for line, c in zip([ANN, BOB, CIA], classes)))

    @unittest.skipIf(UNDER_WINE, "wine's own descriptors take the numbers "
                     "0 and 1 and become the program's standard handles, so "
                     "its console writes reach wine's server channel")
    def test_closed_console_never_reaches_the_files(self):
        # Started with standard input (and output) closed, the data files
        # must not take their places: no answer can ever be read, which ends
        # the run before any file is opened. The list is longer than one
        # read takes, so that a console read from a data file would find
        # more of it.
        class_list = (ANN + b"\n") * 3000
        for closed in ((0, 1), (0,)):
            with self.subTest(closed=closed):
                self.dir = self.new_dir()
                self.dir.write("class.dat", class_list)

                def close_console():
                    for fd in closed:
                        os.close(fd)

                done = self.dir.run("placement", None,
                                    stdout=None if 1 in closed
                                    else subprocess.PIPE,
                                    preexec_fn=close_console)
                self.assertEqual(done.status, 1)
                self.assertFalse(self.dir.exists("uclass.dat"))
                self.assertEqual(self.dir.read("class.dat"), class_list)
                if 1 not in closed:
                    self.assertEqual(done.stdout, b"error in standard input")


if __name__ == "__main__":
    unittest.main()
