"""A careless operator and a hostile environment: one file under two names,
two runs at once, a list that another program changes while it is read,
what editors write, a console that cannot be read or written, a file-size
limit, and answers of any length. Nothing is lost, and no failure ends with
status 0."""

import os
import resource
import subprocess
import unittest

from harness import (ANN, BOB, CLASS_LIST, CONSOLE_ERROR, DATE, LIBRARY,
                     PAUSE, PAUSE_PROMPT, PLACED, POSITION, PROMPT, QUESTION,
                     RUNNER, RUNS, SANITIZED, SEPARATOR, UNDER_WINE, Case,
                     Conversation, as_nobody_when_root, echo, peak_memory,
                     record, runnable_by_anyone, students)

# What an output holds from an earlier run, before a run that must keep it.
EARLIER = b"earlier contents\r\n"



class OneFileUnderTwoNames(Case):
    def test_output_that_is_the_input_or_the_console_input_is_left_alone(self):
        # Standard output on a data file is the shell's and neighbours'
        # suite's.
        for program, p in RUNS.items():
            for how in ("symlink", "hard link", "standard input"):
                with self.subTest(program=program, how=how):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    out = self.dir.file(p["output"])
                    stdin = p["answers"]
                    command = None
                    if how == "symlink":
                        os.symlink(p["input"], out)
                    elif how == "hard link":
                        os.link(self.dir.file(p["input"]), out)
                    else:
                        self.dir.write(p["output"], EARLIER)
                        if UNDER_WINE:
                            command = self.dir.command_redirected(
                                program, "< " + p["output"])
                        else:
                            stdin = open(out, "rb")
                    result = self.dir.run(program, stdin, command=command)
                    if not isinstance(stdin, bytes):
                        stdin.close()
                    self.assertEqual((result.stdout, result.status),
                                     (p["error"], 1))
                    self.assertEqual(self.dir.read(p["input"]), p["data"])
                    if how == "standard input":
                        self.assertEqual(self.dir.read(p["output"]),
                                         EARLIER)

    def test_a_device_is_written_and_never_emptied(self):
        for program, p in RUNS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p["input"], p["data"])
                os.symlink(os.devnull, self.dir.file(p["output"]))
                result = self.dir.run(program, p["answers"])
                self.assertEqual(result.status, 0)
                self.assertTrue(result.stdout.endswith(PAUSE))


class OutputThatCannotBeWritten(Case):
    def test_a_directory_at_once_and_a_full_disk_at_the_first_line(self):
        # What each program shows between its first question and the first
        # line it writes, when that student is enrolled.
        before_line = {"placement": b"", "clubroll": POSITION + DATE + SEPARATOR}
        for program, p in RUNS.items():
            for what in ("a directory", "a full disk"):
                with self.subTest(program=program, what=what):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    if what == "a directory":
                        os.mkdir(self.dir.file(p["output"]))
                        shown = p["error"]
                    else:
                        os.symlink("/dev/full", self.dir.file(p["output"]))
                        shown = (p["first_asked"] + before_line[program] +
                                 p["error"])
                    result = self.dir.run(program, p["answers"])
                    self.assertEqual((result.stdout, result.status),
                                     (shown, 1))


@unittest.skipIf(RUNNER, "the emulator's own files need more than these")
class LeastAccess(Case):
    def test_a_read_only_input_and_a_write_only_output(self):
        # Each file is opened for what the run does with it and no more. As
        # root, whom no mode stops, the program runs as nobody, from a copy
        # that nobody may run wherever the build lies.
        as_nobody = as_nobody_when_root()
        for program, p in RUNS.items():
            with self.subTest(program=program):
                command = runnable_by_anyone(self, program)
                self.dir = self.new_dir()
                os.chmod(self.dir.path, 0o777)
                self.dir.write(p["input"], p["data"])
                self.dir.write(p["output"], EARLIER)
                os.chmod(self.dir.file(p["input"]), 0o444)
                os.chmod(self.dir.file(p["output"]), 0o222)
                result = self.dir.run(program, p["answers"] + b"x",
                                      preexec_fn=as_nobody, command=command)
                self.assertEqual(result.status, 0, result.stdout)
                self.assertTrue(result.stdout.endswith(PAUSE))
                self.assertEqual(self.dir.read(p["output"]), p["written"])


class TwoRunsAtOnce(Case):
    def test_a_second_writer_stops_and_so_does_a_reader_of_its_output(self):
        # The first run has written one line and waits at a prompt.
        firsts = {"placement": (b"11B\n", PROMPT, ANN[:25] + b"11B\r\n"),
                  "clubroll": (b"y\nmember\n01-01-01\n", QUESTION, LIBRARY)}
        for program, p in RUNS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p["input"], p["data"])
                first_answer, second_prompt, first_line = firsts[program]
                first = Conversation(self.dir, program)
                first.expect(PROMPT if program == "placement" else QUESTION)
                first.answer(first_answer)
                first.expect(echo(BOB if program == "placement" else
                                  PLACED[30:58]) + second_prompt)
                self.assertEqual(self.dir.read(p["output"]), first_line)

                second = self.dir.run(program, p["answers"])
                self.assertEqual((second.stdout, second.status),
                                 (p["error"], 1))
                self.assertEqual(self.dir.read(p["output"]), first_line)
                if program == "placement":
                    # clubroll does not read a list half written.
                    reader = self.dir.run("clubroll", b"y\nm\n1\n")
                    self.assertEqual((reader.stdout, reader.status),
                                     (b"error in uclass.dat", 1))
                    self.assertFalse(self.dir.exists("library.dat"))

                first.answer(p["answers"][len(first_answer):] + b"x")
                self.assertEqual(first.finish(), 0)
                self.assertEqual(self.dir.read(p["output"]), p["written"])


    def test_a_writer_stops_while_a_reader_reads_a_long_list(self):
        # clubroll has read the first block of a list longer than one block
        # and waits at its first question: placement may not empty the list
        # under it, and clubroll then reads the list it started with.
        many = 3000
        lines = students(many)
        placed = b"".join(line + b"\r\n" for line in lines)
        self.dir.write("class.dat", CLASS_LIST)
        self.dir.write("uclass.dat", placed)
        reader = Conversation(self.dir, "clubroll")
        reader.expect(QUESTION)
        writer = self.dir.run("placement", b"11B\n11C\n")
        self.assertEqual((writer.stdout, writer.status),
                         (b"error in uclass.dat", 1))
        self.assertEqual(self.dir.read("uclass.dat"), placed)
        reader.answer(b"y\nm\n1\n" * many + b"x")
        self.assertEqual(reader.finish(60), 0)
        self.assertEqual(self.dir.read("library.dat"),
                         b"".join(line + b"M         1       \r\n"
                                  for line in lines))

    def test_a_run_at_the_pause_holds_no_lock(self):
        # The first run's file is complete and closed while it waits for its
        # key: a second run may write the file at once.
        for program, p in RUNS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p["input"], p["data"])
                first = Conversation(self.dir, program)
                first.answer(p["answers"])
                first.expect(PAUSE_PROMPT)
                second = self.dir.run(program, p["answers"] + b"x")
                self.assertEqual(second.status, 0)
                self.assertTrue(second.stdout.endswith(PAUSE))
                first.answer(b"x")
                self.assertEqual(first.finish(), 0)
                self.assertEqual(self.dir.read(p["output"]), p["written"])


class InputChangedUnderTheRun(Case):
    """Another program, which takes no lock, writes the list that a run is
    reading: the run ends with the input's message, and what it wrote is
    whole lines."""

    def test_a_list_rewritten_cut_or_lengthened_while_it_is_read(self):
        many = 3000  # more than one read block
        lines = students(many)
        listed = b"".join(line + b"\r\n" for line in lines)
        changes = {"copied over, the same bytes": listed,
                   "cut to nothing": b"",
                   "lengthened": listed + ANN + b"\r\n"}
        for what, changed in changes.items():
            with self.subTest(what):
                self.dir = self.new_dir()
                self.dir.write("class.dat", listed)
                talk = Conversation(self.dir, "placement")
                talk.expect(PROMPT)
                self.dir.write("class.dat", changed)
                talk.answer(b"11B\n" * many + b"x")
                self.assertEqual(talk.finish(60), 1)
                self.assertTrue(talk.seen.endswith(b"error in class.dat"),
                                talk.seen[-60:])
                self.assertNotIn(PAUSE_PROMPT, talk.seen)
                written = self.dir.read("uclass.dat")
                # The last answer, x, goes to the student added at the end.
                whole = b"".join(line[:25] + b"11B\r\n" for line in lines)
                whole += ANN[:25] + b"x  \r\n"
                self.assertTrue(whole.startswith(written))
                self.assertTrue(written.endswith(b"\r\n"))


class WhatEditorsWrite(Case):
    """A UTF-8 byte order mark at the start of a list or of the answers is
    dropped; a list that starts with a UTF-16 one is refused before its
    output is emptied."""

    UTF8 = b"\xef\xbb\xbf"
    def test_a_utf8_mark_is_no_data(self):
        for program, p in RUNS.items():
            for where in ("the list", "the answers", "both"):
                with self.subTest(program=program, where=where):
                    self.dir = self.new_dir()
                    data, answers = p["data"], p["answers"] + b"x"
                    if where != "the answers":
                        data = self.UTF8 + data
                    if where != "the list":
                        answers = self.UTF8 + answers
                    self.dir.write(p["input"], data)
                    result = self.dir.run(program, answers)
                    self.assertEqual(result.status, 0)
                    self.assertTrue(result.stdout.startswith(
                        p["first_asked"]))
                    self.assertTrue(result.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p["output"]),
                                     p["written"])

    def test_a_utf16_list_is_refused_and_nothing_changes(self):
        for program, p in RUNS.items():
            for mark in (b"\xff\xfe", b"\xfe\xff"):
                with self.subTest(program=program, mark=mark):
                    self.dir = self.new_dir()
                    # A list in UTF-16 as an editor saves it.
                    wide = p["data"].decode("latin-1").encode(
                        "utf-16-le" if mark == b"\xff\xfe" else "utf-16-be")
                    self.dir.write(p["input"], mark + wide)
                    self.dir.write(p["output"], EARLIER)
                    result = self.dir.run(program, p["answers"])
                    self.assertEqual((result.stdout, result.status),
                                     (p["input_error"], 1))
                    self.assertEqual(self.dir.read(p["output"]),
                                     EARLIER)


def open_directory():
    return os.open(".", os.O_RDONLY)


def open_write_only():
    return os.open("answers", os.O_WRONLY | os.O_CREAT)


class ConsoleThatCannotBeRead(Case):
    """A standard input that can never give an answer is known before any
    file is opened: an existing output keeps every byte, a missing one is
    not made. Only the end of the input gives empty answers."""

    def test_a_console_that_can_never_answer_changes_no_file(self):
        ways = {"closed": lambda: os.close(0),
                "a directory": lambda: os.dup2(open_directory(), 0),
                "open for writing only":
                    lambda: os.dup2(open_write_only(), 0)}
        for program, p in RUNS.items():
            for how, make_stdin in ways.items():
                for existing in (True, False):
                    with self.subTest(program=program, how=how,
                                      existing=existing):
                        self.dir = self.new_dir()
                        self.dir.write(p["input"], p["data"])
                        if existing:
                            self.dir.write(p["output"], EARLIER)
                        result = self.dir.run(program, subprocess.DEVNULL,
                                              preexec_fn=make_stdin)
                        self.assertEqual((result.stdout, result.status),
                                         (CONSOLE_ERROR, 1))
                        self.assertEqual(self.dir.read(p["input"]),
                                         p["data"])
                        if existing:
                            self.assertEqual(self.dir.read(p["output"]),
                                             EARLIER)
                        else:
                            self.assertFalse(self.dir.exists(p["output"]))

    @unittest.skipIf(RUNNER or SANITIZED,
                     "the memory limit would bind the runner or sanitizer")
    def test_memory_exhausted_while_reading_an_answer(self):
        huge = b"x" * (80 * 2**20)
        cases = {"placement": (huge + b"\n", RUNS["placement"]["first_asked"]),
                 "clubroll": (b"y\n" + huge + b"\n",
                              RUNS["clubroll"]["first_asked"] + POSITION)}

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (100 * 2**20,) * 2)

        for program, (answers, shown) in cases.items():
            with self.subTest(program=program):
                p = RUNS[program]
                self.dir.write(p["input"], p["data"])
                result = self.dir.run(program, answers,
                                      preexec_fn=limit_memory, timeout=60)
                self.assertEqual(result.stdout, shown + CONSOLE_ERROR)
                self.assertEqual(result.status, 1)
                self.assertEqual(self.dir.read(p["output"]), b"")


class ConsoleThatCannotBeWritten(Case):
    def test_the_run_goes_on_and_ends_with_status_1(self):
        # A list longer than one read block, so that a data file left on a
        # console descriptor would take the dialogue.
        many = 3000
        lines = [record(b"%04d" % i, b"Student", b"F", b"10A")
                 for i in range(many)]
        for how in ("a full device", "closed"):
            with self.subTest(how=how):
                self.dir = self.new_dir()
                self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
                with open(os.devnull if how == "closed" else "/dev/full",
                          "wb") as stdout:
                    result = self.dir.run("placement", b"11B\n" * many,
                                          stdout=stdout,
                                          preexec_fn=(lambda: os.close(1))
                                          if how == "closed" else None)
                self.assertEqual(result.status, 1)
                self.assertEqual(self.dir.read("uclass.dat"),
                                 b"".join(l[:25] + b"11B\r\n" for l in lines))
                self.dir.write("answers", b"y\nm\n1\n" * many)
                with open("/dev/full", "wb") as stdout, \
                        open(self.dir.file("answers"), "rb") as stdin:
                    result = self.dir.run("clubroll", stdin, stdout=stdout)
                self.assertEqual(result.status, 1)
                self.assertEqual(len(self.dir.read("library.dat")), many * 48)


@unittest.skipIf(RUNNER, "measures the program's own memory")
class MembershipAnswerInBoundedMemory(Case):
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


if __name__ == "__main__":
    unittest.main()
