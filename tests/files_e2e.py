"""Which files a run reads and writes, and beside whom: a file under two
names, a pipe or the console behind a data file's name, a name that
cannot be looked up, the least access, a new file's mode, an output that
cannot be written, the standard descriptors closed, two runs at once,
locks that another run holds or that cannot be had, a list changed while
it is read, what editors write, and a list that cannot be opened or
read. A case goes here when its promise is about which file is touched
and how."""

import ctypes
import fcntl
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import time
import unittest

from harness import (ANN, BOB, CLASS_LIST, DATE, POSITION, SEPARATOR, Case,
                     Scratch,
                     Conversation, EARLIER, LIBRARY, PAUSE, PAUSE_PROMPT,
                     PLACED, PROGRAMS, PROMPT, QUESTION, RUNNER, UNDER_WINE,
                     as_nobody_when_root, echo, placed_line,
                     record, runnable_by_anyone, sample, students, traced,
                     UNDER_VALGRIND, IN_MEMORY)


def utf16(data):
    """`data` saved as an editor's "Unicode": UTF-16 with its mark."""
    return b"\xff\xfe" + data.decode("ascii").encode("utf-16-le")


class FailuresTellTheirCause(Case):
    """A run that fails shows its message on standard output as it stands,
    and on standard error one line: the program, the cause in plain words
    and what to do. No data file changes."""

    AGAIN = ", then start {program} again"
    # (what, the programs, how the folder is laid down, the cause told)
    CASES = (
        ("no list", ("placement",), lambda case, p: None,
         b"there is no class.dat in this folder: start placement in the"
         b" folder that holds it"),
        ("no list", ("clubroll",), lambda case, p: None,
         b"there is no uclass.dat in this folder: run placement first, in"
         b" this folder"),
        ("no list, one saved with .txt", ("placement", "clubroll"),
         lambda case, p: case.dir.write(p.input + ".txt", p.data),
         b"there is no {input} in this folder, only {input}.txt: rename"
         b" {input}.txt to {input}" + AGAIN.encode()),
        ("the list a folder", ("placement",),
         lambda case, p: os.mkdir(case.dir.file(p.input)),
         b"class.dat is a folder, not a list: start placement in the folder"
         b" that holds it"),
        ("the list in UTF-16", ("placement", "clubroll"),
         lambda case, p: case.dir.write(p.input, utf16(p.data)),
         b"{input} is saved as UTF-16 (\"Unicode\"): save it as ANSI or"
         b" UTF-8 text" + AGAIN.encode()),
        ("the list in UTF-16 with no mark", ("placement", "clubroll"),
         lambda case, p: case.dir.write(p.input, p.data.decode(
             "ascii").encode("utf-16-le")),
         b"{input} is saved as UTF-16 (\"Unicode\"): save it as ANSI or"
         b" UTF-8 text" + AGAIN.encode()),
        ("the list in big-endian UTF-16 with no mark", ("placement",),
         lambda case, p: case.dir.write(p.input, p.data.decode(
             "ascii").encode("utf-16-be")),
         b"{input} is saved as UTF-16 (\"Unicode\"): save it as ANSI or"
         b" UTF-8 text" + AGAIN.encode()),
        ("the output a folder", ("placement", "clubroll"),
         lambda case, p: os.mkdir(case.dir.file(p.output)),
         b"{output} is a folder: rename it or move it away" + AGAIN.encode()),
        ("the output the list under another name", ("placement", "clubroll"),
         lambda case, p: os.symlink(p.input, case.dir.file(p.output)),
         b"{output} is {input} under another name: remove what is named"
         b" {output}" + AGAIN.encode()),
        ("the output on a full disk", ("placement", "clubroll"),
         lambda case, p: os.symlink("/dev/full", case.dir.file(p.output)),
         b"{output} cannot be written, the disk is full (or the file too"
         b" large for it): make room on the disk" + AGAIN.encode()),
        ("the output in use by another run", ("placement", "clubroll"),
         lambda case, p: case.hold(p.output, fcntl.LOCK_SH),
         b"{output} is in use by another run: wait for it to end"
         + AGAIN.encode()),
        ("the list being written by another run", ("clubroll",),
         lambda case, p: case.hold(p.input, fcntl.LOCK_EX),
         b"uclass.dat is being written by another run: wait for it to end"
         + AGAIN.encode()),
        ("answers from a file open for writing only", ("placement",),
         lambda case, p: None,
         b"standard input can give no answers (it is closed, a folder, or"
         b" open for writing only): start placement from a console window,"
         b" or give it a file of answers"),
    )
    # Root may read and write whatever it likes.
    # Run as nobody where the tests run as root, whom no mode stops, from a
    # copy of the program that nobody may run.
    NOT_FOR_ROOT = (
        ("the list that may not be read", ("placement", "clubroll"),
         lambda case, p: case.unreadable_list(p),
         b"{input} may not be read (no permission): ask for leave to read"
         b" it" + AGAIN.encode()),
        ("the output in a folder that may not be written",
         ("placement", "clubroll"),
         lambda case, p: case.read_only_folder(),
         b"{output} may not be written here (no permission): ask for leave"
         b" to write it, or work in a folder of your own" + AGAIN.encode()),
    )

    def hold(self, name, mode):
        """Holds a lock on the file `name`, as another run would, until the
        case ends."""
        held = open(self.dir.file(name), "rb")
        self.addCleanup(held.close)
        fcntl.flock(held, mode)

    def read_only_folder(self):
        os.chmod(self.dir.path, 0o555)
        self.addCleanup(os.chmod, self.dir.path, 0o755)

    def unreadable_list(self, p):
        """A list that none may read, in a folder and beside an output that
        anyone may write."""
        os.chmod(self.dir.path, 0o777)
        os.chmod(self.dir.file(p.output), 0o666)
        os.chmod(self.dir.file(p.input), 0)

    def lay_down(self, program, what, setup):
        """The list and an earlier output, as far as the case leaves them in
        place; returns the files' bytes."""
        p = PROGRAMS[program]
        self.dir = self.new_dir()
        if not what.startswith("no list") and what != "the list a folder":
            self.dir.write(p.input, p.data)
        if not what.startswith("the output") or "in use" in what:
            self.dir.write(p.output, EARLIER)
        setup(self, p)
        return {name: self.dir.read(name) for name in os.listdir(self.dir.path)
                if os.path.isfile(self.dir.file(name))
                and os.access(self.dir.file(name), os.R_OK)}

    # wine's locks are its own: it never sees those taken here.
    NOT_UNDER_WINE = ("the output in use by another run",
                      "the list being written by another run")

    def check(self, cases, as_anyone=False):
        user = as_nobody_when_root() if as_anyone else None
        for what, programs, setup, cause in cases:
            if UNDER_WINE and what in self.NOT_UNDER_WINE:
                continue
            for program in programs:
                p = PROGRAMS[program]
                with self.subTest(program=program, what=what):
                    before = self.lay_down(program, what, setup)
                    stdin = p.answers
                    if what.startswith("answers"):
                        stdin = os.open(self.dir.file("answers"),
                                        os.O_WRONLY | os.O_CREAT)
                        self.addCleanup(os.close, stdin)
                    command = (runnable_by_anyone(self, program)
                               if as_anyone else None)
                    done = self.dir.run(program, stdin, stderr=subprocess.PIPE,
                                        preexec_fn=user, command=command)
                    message = (b"error in standard input"
                               if what.startswith("answers")
                               else p.input_error if "output" not in what
                               else p.error)
                    told = cause.replace(b"{program}", program.encode()) \
                        .replace(b"{input}", p.input.encode()) \
                        .replace(b"{output}", p.output.encode())
                    # A full disk fails the first line, once it is asked.
                    self.assertTrue(done.stdout.endswith(message),
                                    done.stdout)
                    self.assertEqual((done.stderr, done.status),
                                     (p.told(told), 1))
                    for name, data in before.items():
                        self.assertEqual(self.dir.read(name), data, name)

    def test_each_failure_tells_its_cause(self):
        self.check(self.CASES)

    @unittest.skipIf(UNDER_WINE, "wine grants what Linux refuses")
    @unittest.skipIf(RUNNER, "the emulator's own files need more than these")
    def test_a_file_that_may_not_be_used_tells_so(self):
        self.check(self.NOT_FOR_ROOT, as_anyone=True)

    @unittest.skipIf(UNDER_WINE, "wine hands /dev/full on as no device")
    def test_a_screen_that_cannot_be_written_tells_so(self):
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                with open("/dev/full", "wb") as full:
                    done = self.dir.run(program, p.answers, stdout=full,
                                        stderr=subprocess.PIPE)
                self.assertEqual(done.status, 1)
                self.assertEqual(done.stderr, p.told(
                    b"what it showed could not all be written to standard"
                    b" output (the device is full): the files are right; look"
                    b" at " + p.output.encode() + b" to see them"))
                self.assertEqual(self.dir.read(p.output), p.written)

    @unittest.skipIf(RUNNER, "traces the program's own calls")
    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_each_line_on_standard_error_goes_out_in_one_write(self):
        # In a pipe a line stays one line, however long, and no reader
        # sees it in pieces: a cause after its message, and two lines.
        for how in ("no list", "emptied by the shell"):
            with self.subTest(how):
                self.dir = self.new_dir()
                command = self.dir.command("placement")
                if how != "no list":
                    self.dir.write("class.dat", PROGRAMS["placement"].data)
                    self.dir.write("uclass.bak", EARLIER)
                    command = ["sh", "-c", '"$@" >uclass.dat', "sh", *command]
                done, trace = traced(self.dir, command,
                                     ("-f", "-e", "trace=write,writev"),
                                     input=b"", stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                self.assertEqual(done.status, 1)
                lines = done.stderr.split(b"\n")[:-1]
                writes = [call for call in trace
                          if re.search(r"\b(write|writev)\(2,", call)]
                # The message aside, where standard output is the list.
                extra = 0 if how == "no list" else 1
                self.assertEqual(len(writes), len(lines) + extra, trace)
                for line in lines:
                    self.assertGreater(len(line), 80)

    @unittest.skipIf(UNDER_WINE, "wine hands a closed stream on as a device")
    def test_a_closed_screen_is_told_in_words(self):
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                done = self.dir.run(program, p.answers, stderr=subprocess.PIPE,
                                    command=["sh", "-c", '"$@" >&-', "sh",
                                             *self.dir.command(program)])
                self.assertEqual(done.status, 1)
                self.assertEqual(done.stderr, p.told(
                    b"what it showed could not all be written to standard"
                    b" output (it is closed): the files are right; look at "
                    + p.output.encode() + b" to see them"))
                self.assertEqual(self.dir.read(p.output), p.written)


class CreatedFiles(Case):
    @unittest.skipIf(UNDER_WINE, "a Windows file has no such mode; wine's "
                     "server creates it under the server's own umask")
    def test_a_new_output_file_is_readable_and_writable_under_the_umask(self):
        # Checked as a mode: the tests may run as root, where no mode stops
        # a read or a write.
        runs = (("placement", "class.dat", "uclass.dat", b"11B\n"),
                ("clubroll", "uclass.dat", "library.dat", b"y\nm\n1\n"))
        for umask, mode in ((0o022, 0o644), (0o077, 0o600), (0, 0o666)):
            for program, input_name, output, answers in runs:
                with self.subTest(program=program, umask=oct(umask)):
                    self.dir = self.new_dir()
                    self.dir.write(input_name, sample("class.dat"))
                    done = self.dir.run(program, answers,
                                        stdout=subprocess.DEVNULL,
                                        preexec_fn=lambda: os.umask(umask))
                    self.assertEqual(done.status, 0)
                    got = stat.S_IMODE(os.stat(self.dir.file(output)).st_mode)
                    self.assertEqual(oct(got), oct(mode))

    @unittest.skipIf(UNDER_WINE, "the links are Linux's")
    def test_a_chain_of_links_to_a_file_not_there_yet(self):
        # The file is made where the chain ends: each link's target is read
        # from the folder of that link, or from the root when absolute. A
        # chain deeper than the system follows makes nothing.
        for program, p in PROGRAMS.items():
            for way in ("relative", "absolute", "too deep"):
                with self.subTest(program=program, way=way):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    for folder in ("sub", "far"):
                        os.mkdir(self.dir.file(folder))
                    made = {"relative": "sub/u", "absolute": "far/u"}.get(way)
                    if way == "too deep":
                        for i in range(42):
                            os.symlink(f"l{i + 1}", self.dir.file(f"sub/l{i}"))
                        os.symlink("sub/l0", self.dir.file(p.output))
                    else:
                        os.symlink("sub/l2", self.dir.file(p.output))
                        os.symlink("u" if way == "relative"
                                   else self.dir.file("far/u"),
                                   self.dir.file("sub/l2"))
                    done = self.dir.run(program, p.answers)
                    if made:
                        self.assertEqual(done.status, 0)
                        self.assertEqual(self.dir.read(made), p.written)
                    else:
                        self.assertRun(done, p.error, 1)
                        self.assertFalse(os.path.lexists(
                            self.dir.file("sub/l42")))
                    self.assertEqual(sorted(os.listdir(self.dir.file("far"))),
                                     ["u"] if way == "absolute" else [])

    @unittest.skipIf(RUNNER, "would fail the emulator's calls too")
    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_an_output_made_by_another_program_meanwhile_is_used(self):
        # The output is not there at the run's first open (strace says so),
        # and is there at its create, as when another program makes it in
        # between: the run opens it and goes on. When what is there is a
        # loop of links, the run follows it no further than the system
        # would, and stops with the output's message at once.
        for program, p in PROGRAMS.items():
            for made in ("a file", "a loop of links"):
                with self.subTest(program=program, made=made):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    _, calls = traced(self.dir, self.dir.command(program),
                                      ["-e", "trace=openat"],
                                      input=p.answers, stdout=subprocess.PIPE)
                    first = next(n for n, line in enumerate(calls, 1)
                                 if f'"{p.output}"' in line)
                    os.remove(self.dir.file(p.output))
                    if made == "a file":
                        self.dir.write(p.output, EARLIER)
                    else:
                        os.symlink("loop", self.dir.file(p.output))
                        os.symlink(p.output, self.dir.file("loop"))
                    # The loop's run has its console on a terminal, which
                    # no identity tells from the output, and whose names
                    # are not looked up.
                    console = dict(input=p.answers, stdout=subprocess.PIPE)
                    if made != "a file":
                        typed, terminal = os.openpty()
                        self.addCleanup(os.close, typed)
                        self.addCleanup(os.close, terminal)
                        os.write(typed, p.answers)
                        console = dict(stdin=terminal, stdout=terminal)
                    done, _ = traced(
                        self.dir, self.dir.command(program),
                        ["-e", "trace=openat",
                         "-e", f"inject=openat:error=ENOENT:when={first}"],
                        timeout=20, **console)
                    if made == "a file":
                        self.assertEqual(done.status, 0, done.stdout)
                        self.assertEqual(self.dir.read(p.output), p.written)
                    else:
                        os.set_blocking(typed, False)
                        shown = os.read(typed, 65536)
                        self.assertEqual(done.status, 1, shown)
                        self.assertTrue(shown.endswith(p.error), shown)
                        self.assertNotIn(b"Id :", shown)

    @unittest.skipIf(RUNNER, "the emulator's own files need more than these")
    def test_an_output_that_cannot_be_created_stops_the_run_at_once(self):
        # A folder that may not be written: no student is shown, and the
        # console is not taken for the output, whether its input is a pipe
        # or a terminal (a device, which no identity tells from the output).
        user = as_nobody_when_root()
        for program, p in PROGRAMS.items():
            for console in ("a pipe", "a terminal"):
                with self.subTest(program=program, console=console):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    os.chmod(self.dir.file(p.input), 0o644)
                    os.chmod(self.dir.path, 0o555)
                    stdin = p.answers
                    if console == "a terminal":
                        typed, stdin = os.openpty()
                        self.addCleanup(os.close, typed)
                        self.addCleanup(os.close, stdin)
                        os.write(typed, p.answers)
                    done = self.dir.run(
                        program, stdin, preexec_fn=user,
                        command=runnable_by_anyone(self, program))
                    os.chmod(self.dir.path, 0o755)
                    self.assertRun(done, p.error, 1)
                    self.assertEqual(sorted(os.listdir(self.dir.path)),
                                     [p.input])


class OutputThatCannotBeWritten(Case):
    """An output that is a directory stops the run before its first
    question; one on a device that is full, at its first line. Nothing else
    is touched."""

    def test_a_directory_at_once_and_a_full_disk_at_the_first_line(self):
        # What each program shows between its first question and the first
        # line it writes, when that student is enrolled.
        before_line = {"placement": b"", "clubroll": POSITION + DATE + SEPARATOR}
        for program, p in PROGRAMS.items():
            for what in ("a directory", "a full disk"):
                with self.subTest(program=program, what=what):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    if what == "a directory":
                        os.mkdir(self.dir.file(p.output))
                        shown = p.error
                    else:
                        os.symlink("/dev/full", self.dir.file(p.output))
                        shown = (p.first_asked + before_line[program] +
                                 p.error)
                    result = self.dir.run(program, p.answers)
                    self.assertRun(result, shown, 1)
                    self.assertEqual(self.dir.read(p.input), p.data)
                    self.assertEqual(sorted(os.listdir(self.dir.path)),
                                     sorted([p.input, p.output]))
                    if what == "a directory":
                        self.assertEqual(os.listdir(self.dir.file(p.output)),
                                         [])
                    else:
                        self.assertEqual(os.readlink(self.dir.file(p.output)),
                                         "/dev/full")


@unittest.skipIf(RUNNER, "looks at the program's own descriptors")
class ClosedStandardStreams(Case):
    def test_no_data_file_takes_a_standard_descriptor(self):
        # Standard error closed (and output), and input a pipe with nothing
        # in it yet: while the program waits for the first answer, both data
        # files are open, and neither may stand on 0, 1 or 2, where the
        # console's reads and writes would reach it.
        for closed in ((2,), (1, 2)):
            with self.subTest(closed=closed):
                self.dir = self.new_dir()
                self.dir.write("class.dat", ANN + b"\n")
                process = self.dir.start(
                    "placement", stdout=subprocess.DEVNULL,
                    preexec_fn=lambda: [os.close(fd) for fd in closed])
                data, links = self.data_files_of(process.pid)
                process.stdin.close()
                # Without standard output the console could not be written;
                # the file is right all the same.
                self.assertEqual(process.wait(10), 1 if 1 in closed else 0)
                self.assertEqual(self.dir.read("uclass.dat"),
                                 placed_line(ANN, b""))
                self.assertEqual(len(data), 2, links)
                self.assertTrue(all(fd > 2 for fd in data), data)

    @unittest.skipIf(UNDER_WINE, "wine's own descriptors take the numbers "
                     "0 and 1 and become the program's standard handles, so "
                     "its console writes reach wine's server channel")
    def test_a_closed_console_never_reaches_the_files(self):
        # Started with standard input and output closed, the data files
        # must not take their places: no answer can ever be read, which ends
        # the run before any file is opened. The list is longer than one
        # read takes, so that a console read from a data file would find
        # more of it. (Standard input alone closed is console_e2e's.)
        class_list = (ANN + b"\n") * 3000
        self.dir.write("class.dat", class_list)

        def close_console():
            os.close(0)
            os.close(1)

        done = self.dir.run("placement", None, stdout=None,
                            preexec_fn=close_console)
        self.assertEqual(done.status, 1)
        self.assertFalse(self.dir.exists("uclass.dat"))
        self.assertEqual(self.dir.read("class.dat"), class_list)

    def data_files_of(self, pid):
        """Waits until both data files are open; returns the descriptors
        that lead to them, and all the program's links."""
        fds = f"/proc/{pid}/fd"
        deadline = time.monotonic() + 10
        while True:
            links = {}
            for fd in os.listdir(fds):
                try:
                    links[int(fd)] = os.readlink(os.path.join(fds, fd))
                except FileNotFoundError:
                    pass
            data = {fd: link for fd, link in links.items()
                    if link.endswith(".dat")}
            if len(data) == 2 or time.monotonic() > deadline:
                return data, links
            time.sleep(0.02)


class OneFileUnderTwoNames(Case):
    def test_output_that_is_the_input_or_the_console_input_is_left_alone(self):
        # Standard output on a data file is the shell's and neighbours'
        # suite's.
        for program, p in PROGRAMS.items():
            for how in ("symlink", "hard link", "standard input"):
                with self.subTest(program=program, how=how):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    out = self.dir.file(p.output)
                    stdin = p.answers
                    command = None
                    if how == "symlink":
                        os.symlink(p.input, out)
                    elif how == "hard link":
                        os.link(self.dir.file(p.input), out)
                    else:
                        self.dir.write(p.output, EARLIER)
                        if UNDER_WINE:
                            command = self.dir.command_redirected(
                                program, "< " + p.output)
                        else:
                            stdin = open(out, "rb")
                    result = self.dir.run(program, stdin, command=command)
                    if not isinstance(stdin, bytes):
                        stdin.close()
                    self.assertRun(result, p.error, 1)
                    self.assertEqual(self.dir.read(p.input), p.data)
                    if how == "standard input":
                        self.assertEqual(self.dir.read(p.output),
                                         EARLIER)

    def test_a_device_is_written_and_never_emptied(self):
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                os.symlink(os.devnull, self.dir.file(p.output))
                result = self.dir.run(program, p.answers)
                self.assertEqual(result.status, 0)
                self.assertTrue(result.stdout.endswith(PAUSE))

    @unittest.skipIf(RUNNER, "traces the program's own calls")
    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_no_cut_is_asked_of_a_device(self):
        # A device that refuses a cut (every one does) would end the run;
        # one that took it would lose what it holds: none is asked for.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                os.symlink(os.devnull, self.dir.file(p.output))
                done, cuts = traced(self.dir, self.dir.command(program),
                                    ["-e", "trace=truncate,ftruncate"],
                                    input=p.answers, stdout=subprocess.PIPE)
                self.assertEqual(done.status, 0)
                self.assertEqual(cuts, [])


@unittest.skipIf(UNDER_WINE, "wine cannot identify a pipe that Linux opened")
class PipeBehindADataFile(Case):
    def test_a_data_file_that_is_the_consoles_pipe(self):
        # (the data file, what it leads to, the message on standard output,
        # the one on standard error)
        for program, p in PROGRAMS.items():
            answers = p.told(p.output.encode()
                             + b" is where the answers come from: give the"
                             b" answers from another file, then start "
                             + program.encode() + b" again")
            cases = ((p.output, "/dev/stdin", p.error, answers),
                     (p.input, "/dev/stdout", b"",
                      p.told_after(p.input_error, p.screen_is_a_file(p.input))))
            for name, target, shown_message, aside_message in cases:
                with self.subTest(program=program, file=name, target=target):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    if os.path.lexists(self.dir.file(name)):
                        os.remove(self.dir.file(name))
                    os.symlink(target, self.dir.file(name))
                    done = self.dir.run(program, p.answers,
                                        stderr=subprocess.PIPE)
                    self.assertEqual((done.stdout, done.stderr, done.status),
                                     (shown_message, aside_message, 1))

    def test_a_fifo_or_a_socket_under_a_second_name(self):
        # The output is a second name (a hard link) of the FIFO that is
        # standard input: it is the console, not a file to write. A socket
        # cannot be opened by its name at all. Either way the output's
        # message, and nothing read or written.
        for program, p in PROGRAMS.items():
            for kind in ("FIFO", "socket"):
                with self.subTest(program=program, kind=kind):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    node = self.dir.file("node")
                    if kind == "FIFO":
                        os.mkfifo(node)
                        # Read and write, so that the open waits for no
                        # writer.
                        console = os.open(node, os.O_RDWR)
                    else:
                        bound = socket.socket(socket.AF_UNIX)
                        self.addCleanup(bound.close)
                        bound.bind(node)
                        console = os.open(os.devnull, os.O_RDONLY)
                    self.addCleanup(os.close, console)
                    os.link(node, self.dir.file(p.output))
                    done = self.dir.run(program, console)
                    self.assertRun(done, p.error, 1)
                    self.assertEqual(self.dir.read(p.input), p.data)


class ConsoleOnADataFile(Case):
    """Standard output open on a data file gets nothing: the message goes to
    standard error, unless that is a data file too, and no file changes."""

    def open_stream(self, how, name):
        """Opens a data file as a shell redirection would: `>>` appends,
        `1<>` reads and writes from the start, `>` empties it."""
        flags = {">>": os.O_WRONLY | os.O_APPEND, "1<>": os.O_RDWR,
                 ">": os.O_WRONLY | os.O_TRUNC}[how]
        return os.open(self.dir.file(name), flags)

    def run_redirected(self, program, stdout, stderr):
        """Runs `program` with its answers; returns its Result. stdout and
        stderr: None for a pipe, or (how, file)."""
        p = PROGRAMS[program]
        if UNDER_WINE:
            # wine's interpreter opens a file once: the same file for both
            # streams is shared as 2>&1.
            redirection = " ".join(
                "2>&1" if prefix == "2" and target == stdout
                else f"{prefix}{target[0]} {target[1]}"
                for prefix, target in (("", stdout), ("2", stderr)) if target)
            return self.dir.run(program, p.answers, stderr=subprocess.PIPE,
                                command=self.dir.command_redirected(
                                    program, redirection))
        streams = dict(stderr=subprocess.PIPE)
        for key, target in (("stdout", stdout), ("stderr", stderr)):
            if target:
                streams[key] = self.open_stream(*target)
        try:
            return self.dir.run(program, p.answers, **streams)
        finally:
            for fd in streams.values():
                if fd != subprocess.PIPE:
                    os.close(fd)

    def stdout_cases(self, program):
        p = PROGRAMS[program]
        files = {p.input: p.input_error, p.output: p.error}
        # Both ways of opening the file take one path through the program:
        # under wine and valgrind, where a run costs most, one is enough.
        hows = (">>",) if UNDER_WINE or UNDER_VALGRIND else (">>", "1<>")
        for how in hows:
            for name, message in files.items():
                other = p.output if name == p.input else p.input
                told = p.told_after(message, p.screen_is_a_file(name))
                for stderr in (None, (">>", name), (">>", other)):
                    yield how, name, stderr, (b"" if stderr else told)

    def test_standard_output_on_a_data_file_stops_the_run(self):
        for program, p in PROGRAMS.items():
            for how, name, stderr, message in self.stdout_cases(program):
                with self.subTest(program=program, stdout=(how, name),
                                  stderr=stderr):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    done = self.run_redirected(
                        program, (how, name), stderr)
                    self.assertEqual(done.status, 1)
                    if not stderr:
                        self.assertEqual(done.stderr, message)
                    self.assertEqual(self.dir.read(p.input), p.data)
                    self.assertEqual(self.dir.read(p.output), EARLIER)

    def test_a_list_that_the_shell_emptied_for_standard_output_is_told(self):
        # `placement > uclass.dat`: the list is lost before the program
        # starts; its copy, where there is one, holds it as it was before
        # the last run that wrote it.
        for program, p in PROGRAMS.items():
            for name, kept in ((p.input, True), (p.output, True),
                               (p.output, False)):
                with self.subTest(program=program, stdout=name, kept=kept):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    copy = name.replace(".dat", ".bak")
                    if kept:
                        self.dir.write(copy, b"the list before\r\n")
                    message = p.input_error if name == p.input else p.error
                    writer = (b"placement" if name == "uclass.dat"
                              else program.encode())
                    held = (b"; " + copy.encode() + b" holds the list as it"
                            b" was before the last run of " + writer
                            + b": copy " + copy.encode() + b" to "
                            + name.encode() + b" to have it back"
                            if name != "class.dat" and kept
                            else b", and no copy of it is kept")
                    done = self.run_redirected(program, (">", name), None)
                    self.assertEqual(done.status, 1)
                    self.assertEqual(done.stderr, p.told_after(
                        message, p.screen_is_a_file(name)) + p.told(
                        b"the shell emptied " + name.encode() + b" before "
                        + program.encode() + b" started" + held))
                    self.assertEqual(self.dir.read(name), b"")

    def test_the_message_reaches_a_file_that_the_parent_gave_as_standard_error(self):
        # A file of no data that the parent opened: under wine, one whose
        # identity the system cannot tell, which is taken as no data file.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                errors = os.open(self.dir.file("errors.txt"),
                                 os.O_WRONLY | os.O_CREAT)
                self.addCleanup(os.close, errors)
                if UNDER_WINE:
                    done = self.dir.run(program, p.answers, stderr=errors,
                                        command=self.dir.command_redirected(
                                            program, ">> " + p.output))
                else:
                    stdout = self.open_stream(">>", p.output)
                    self.addCleanup(os.close, stdout)
                    done = self.dir.run(program, p.answers, stdout=stdout,
                                        stderr=errors)
                self.assertEqual(done.status, 1)
                self.assertEqual(self.dir.read("errors.txt"),
                                 p.told_after(p.error,
                                              p.screen_is_a_file(p.output)))
                self.assertEqual(self.dir.read(p.input), p.data)
                self.assertEqual(self.dir.read(p.output), EARLIER)

    def test_standard_error_alone_on_a_data_file_gets_nothing(self):
        for program, p in PROGRAMS.items():
            for name in (p.input, p.output):
                with self.subTest(program=program, stderr=name):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    done = self.run_redirected(
                        program, None, (">>", name))
                    if UNDER_WINE and name == p.output:
                        # wine's interpreter shares no writes of the file it
                        # opened: the output cannot be opened, and nothing
                        # changes.
                        self.assertRun(done, p.error, 1)
                        self.assertEqual(self.dir.read(name), EARLIER)
                        continue
                    self.assertEqual(done.status, 0)
                    self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p.input), p.data)
                    self.assertEqual(self.dir.read(p.output), p.written)


@unittest.skipIf(UNDER_WINE, "the names are Linux's")
class NameThatCannotBeLookedUp(Case):
    """A data file whose name cannot be looked up gives that file's own
    message, whether the console is a pipe (compared with the data files)
    or a terminal (never a data file, not compared)."""

    # How each name is made to fail, and whether only a user whom modes
    # stop can see it.
    WAYS = {"a loop of links": (lambda d, name: os.symlink(name, d.file(name)),
                                False),
            "a file taken for a folder":
                (lambda d, name: (d.write("plain", b""),
                                  os.symlink("plain/x", d.file(name))), False),
            "a name too long":
                (lambda d, name: os.symlink("x" * 300, d.file(name)), False),
            "a folder that may not be searched":
                (lambda d, name: (os.mkdir(d.file("shut"), 0o000)
                                  if not d.exists("shut") else None,
                                  os.symlink("shut/x", d.file(name))), True)}

    def run_with_console(self, program, console, preexec_fn):
        p = PROGRAMS[program]
        command = runnable_by_anyone(self, program)
        if console == "a pipe":
            result = self.dir.run(program, p.answers,
                                  preexec_fn=preexec_fn, command=command)
            return result.stdout, result.status
        master, slave = os.openpty()
        try:
            done = self.dir.start(program, stdin=subprocess.DEVNULL,
                                  stdout=slave, preexec_fn=preexec_fn,
                                  command=command)
        finally:
            os.close(slave)
        shown = b""
        try:
            while chunk := os.read(master, 4096):
                shown += chunk
        except OSError:  # the terminal's other end closed
            pass
        os.close(master)
        return shown, done.wait(10)

    def test_each_name_gives_its_own_message(self):
        user = as_nobody_when_root()
        for program, p in PROGRAMS.items():
            files = ((p.input, p.input_error),
                     (p.output, p.error))
            for way, (make, modes_stop) in self.WAYS.items():
                # A terminal is never compared, so one way shows it.
                consoles = (("a pipe", "a terminal") if way == "a loop of links"
                            else ("a pipe",))
                for name, message in files:
                    for console in consoles:
                        with self.subTest(program=program, way=way,
                                          file=name, console=console):
                            self.dir = self.new_dir()
                            os.chmod(self.dir.path, 0o777)
                            self.dir.write(p.input, p.data)
                            if name == p.input:
                                os.remove(self.dir.file(name))
                            make(self.dir, name)
                            shown, status = self.run_with_console(
                                program, console,
                                user if modes_stop else None)
                            # A terminal turns the line feeds it shows into
                            # CR LF; the message has none.
                            self.assertEqual((shown, status), (message, 1))
                            if name == p.output:
                                self.assertEqual(self.dir.read(p.input),
                                                 p.data)

    def test_a_folder_that_may_not_be_searched_names_the_input(self):
        # Neither name can be looked up there; the input is the file that
        # the run opens first, so its message is the one shown. The run
        # starts in the folder, which is shut once it is there.
        user = as_nobody_when_root()

        def shut_the_folder_and_become_the_user():
            os.chmod(".", 0o644)
            if user:
                user()
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                os.chmod(self.dir.file(p.output), 0o666)
                result = self.dir.run(
                    program, p.answers,
                    preexec_fn=shut_the_folder_and_become_the_user,
                    command=runnable_by_anyone(self, program))
                os.chmod(self.dir.path, 0o755)
                self.assertRun(result, p.input_error, 1)
                self.assertEqual(self.dir.read(p.output), EARLIER)


@unittest.skipIf(RUNNER, "the emulator's own files need more than these")
class LeastAccess(Case):
    def test_a_read_only_input_and_a_write_only_output(self):
        # Each file is opened for what the run does with it and no more: an
        # empty output, which has nothing to copy, is only written. As root,
        # whom no mode stops, the program runs as nobody, from a copy that
        # nobody may run wherever the build lies.
        as_nobody = as_nobody_when_root()
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                command = runnable_by_anyone(self, program)
                self.dir = self.new_dir()
                os.chmod(self.dir.path, 0o777)
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, b"")
                os.chmod(self.dir.file(p.input), 0o444)
                os.chmod(self.dir.file(p.output), 0o222)
                result = self.dir.run(program, p.answers + b"x",
                                      preexec_fn=as_nobody, command=command)
                self.assertEqual(result.status, 0, result.stdout)
                self.assertTrue(result.stdout.endswith(PAUSE))
                # Read back by its owner, who may: only root reads a file
                # that its mode keeps from being read.
                os.chmod(self.dir.file(p.output), 0o644)
                self.assertEqual(self.dir.read(p.output), p.written)


class LockHeldElsewhere(Case):
    """A device is written without a lock, so that a lock that another
    process holds on it stops nothing. The lock held here is a shared one:
    it keeps out a run that asks for an exclusive lock, and no other test
    that runs at the same time."""

    def test_a_device_under_someone_elses_lock(self):
        for device in ("/dev/null", "/dev/full"):
            for program, p in PROGRAMS.items():
                with self.subTest(device=device, program=program):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    os.symlink(device, self.dir.file(p.output))
                    with open(device, "rb") as held:
                        fcntl.flock(held, fcntl.LOCK_SH)
                        done = self.dir.run(program, p.answers)
                    if device == "/dev/null":
                        self.assertEqual(done.status, 0)
                        self.assertTrue(done.stdout.endswith(PAUSE))
                    else:  # the first line fails, after it was asked for
                        self.assertEqual(done.status, 1)
                        self.assertIn(echo(p.data[:28]), done.stdout)
                        self.assertTrue(done.stdout.endswith(p.error))


@unittest.skipIf(RUNNER, "would fail the emulator's calls too")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class LockThatCannotBeHad(Case):
    """A file system that gives no lock (the lock's call fails with ENOLCK,
    EOPNOTSUPP or ENOSYS, made so with strace) stops nothing; a lock refused
    for any other cause (a sandbox's EPERM, an I/O error) stops the run at
    the list, with no file changed, as one that another run holds does."""

    def lock_failing_with(self, program, error):
        p = PROGRAMS[program]
        self.dir = self.new_dir()
        self.dir.write(p.input, p.data)
        self.dir.write(p.output, EARLIER)
        done, _ = traced(self.dir, self.dir.command(program),
                         ["-e", "trace=flock",
                          "-e", f"inject=flock:error={error}"],
                         input=p.answers + b"x", stdout=subprocess.PIPE)
        return done

    def test_a_lock_that_the_file_system_cannot_give_stops_nothing(self):
        for program, p in PROGRAMS.items():
            for error in ("ENOLCK", "EOPNOTSUPP", "ENOSYS"):
                with self.subTest(program=program, error=error):
                    done = self.lock_failing_with(program, error)
                    self.assertEqual(done.status, 0)
                    self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p.output), p.written)

    def test_a_lock_refused_for_another_cause_stops_the_run(self):
        for program, p in PROGRAMS.items():
            for error in ("EPERM", "EIO", "EINVAL"):
                with self.subTest(program=program, error=error):
                    done = self.lock_failing_with(program, error)
                    self.assertRun(done, p.input_error, 1)
                    self.assertEqual(self.dir.read(p.input), p.data)
                    self.assertEqual(self.dir.read(p.output), EARLIER)


class KeptCopy(Case):
    """Before a run empties its output it copies what the output holds to
    uclass.bak (library.bak), and marks the output as part-written in
    uclass.wip (library.wip) until the run ends whole: so the copy holds
    the list as it was before the latest run, a mistaken whole run
    included; a run that finds its output marked makes no copy, however
    often it is started; clubroll never takes a part-written uclass.dat for
    a whole one; and no copy is ever made through a link or onto a second
    name of a list."""

    def interrupted(self, program):
        """Starts `program`, and ends it with Ctrl+C at its first question;
        returns what it told on standard error."""
        talk = Conversation(self.dir, program)
        talk.expect(PROGRAMS[program].first_asked)
        talk.process.send_signal(signal.SIGINT)
        talk.finish()
        self.assertEqual(talk.process.returncode, -signal.SIGINT)
        return talk.told

    def whole_run(self, program, answers=None):
        p = PROGRAMS[program]
        done = self.dir.run(program, p.answers + b"x" if answers is None
                            else answers, stderr=subprocess.PIPE)
        self.assertEqual(done.status, 0, done.stderr)
        return done

    def assertFiles(self, *names):
        self.assertEqual(sorted(os.listdir(self.dir.path)), sorted(names))

    def test_a_mistaken_whole_run_leaves_the_list_from_before_it(self):
        # Enter through every student, and answers that end at once (Ctrl+D
        # at the first question, or < /dev/null): each run's copy is the
        # list of the run before it.
        blank = {"placement": placed_line(ANN, b"   ")
                 + placed_line(BOB, b"   "), "clubroll": b""}
        for program, p in PROGRAMS.items():
            for mistake in (b"\n\n\n\n", b""):
                with self.subTest(program=program, mistake=mistake):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.whole_run(program)
                    done = self.whole_run(program, mistake)
                    self.assertEqual(self.dir.read(p.output), blank[program])
                    self.assertEqual(self.dir.read(p.kept), p.written)
                    self.assertFiles(p.input, p.output, p.kept)
                    if mistake:
                        self.assertEqual(done.stderr, b"")
                        continue
                    left = (b"given an empty class" if program == "placement"
                            else b"left out of the club")
                    self.assertEqual(done.stderr, p.told(
                        b"the answers ended before the first student: all the"
                        b" students were " + left + b"; " + p.kept.encode()
                        + b" holds " + p.output.encode() + b" as it was before"
                        b" this run"))

    @unittest.skipIf(UNDER_WINE, "Ctrl+C is a console's, which wine's pipes "
                     "do not carry")
    def test_runs_cut_short_keep_the_list_from_before_the_first(self):
        # After a whole run, two starts cut short: the copy holds the whole
        # run's list, the mark stays, and clubroll refuses the part-written
        # uclass.dat with library.dat and its copy untouched.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.whole_run(program)
                for _ in range(2):
                    self.assertEqual(self.interrupted(program), p.kept_note())
                    self.assertEqual(self.dir.read(p.output), b"")
                    self.assertEqual(self.dir.read(p.kept), p.written)
                self.assertFiles(p.input, p.output, p.kept, p.mark)
                self.assertIn(p.output.encode() + b" is part-written",
                              self.dir.read(p.mark))
                if program != "placement":
                    continue
                self.dir.write("library.dat", LIBRARY)
                self.dir.write("library.bak", EARLIER)
                done = self.dir.run("clubroll", b"y\n", stderr=subprocess.PIPE)
                self.assertEqual((done.stdout, done.status),
                                 (b"error in uclass.dat", 1))
                self.assertEqual(done.stderr, PROGRAMS["clubroll"].told(
                    b"uclass.dat is part-written (uclass.wip marks it): a run"
                    b" of placement that wrote it did not end whole. Run"
                    b" placement again to its end, or copy uclass.bak, the list"
                    b" as it was before that run, to uclass.dat"))
                self.assertEqual(self.dir.read("library.dat"), LIBRARY)
                self.assertEqual(self.dir.read("library.bak"), EARLIER)
                # The list brought back from its copy is whole again; run to
                # its end, placement takes the mark away.
                shutil.copyfile(self.dir.file(p.kept), self.dir.file(p.output))
                self.whole_run("clubroll")
                self.assertEqual(self.dir.read("library.bak"), LIBRARY)
                self.whole_run("placement")
                self.assertFalse(self.dir.exists(p.mark))
                self.assertEqual(self.dir.read(p.kept), p.written)

    @unittest.skipIf(UNDER_WINE, "Windows keeps no permission bits of a file's"
                     " own: a new file takes its folder's rights, and an"
                     " output that may be written is never read-only")
    def test_the_copy_gets_the_outputs_permissions(self):
        for program, p in PROGRAMS.items():
            for mode in (0o600, 0o640, 0o664):
                with self.subTest(program=program, mode=oct(mode)):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    os.chmod(self.dir.file(p.output), mode)
                    self.whole_run(program)
                    kept = os.stat(self.dir.file(p.kept)).st_mode
                    self.assertEqual(stat.S_IMODE(kept), mode)
                    self.assertEqual(self.dir.read(p.kept), EARLIER)

    @unittest.skipIf(UNDER_WINE, "wine makes no links of Linux's")
    def test_a_copy_named_by_a_link_replaces_the_link(self):
        for program, p in PROGRAMS.items():
            for target in (p.input, "elsewhere.dat"):
                with self.subTest(program=program, target=target):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    self.dir.write("elsewhere.dat", b"elsewhere\r\n")
                    os.symlink(target, self.dir.file(p.kept))
                    self.whole_run(program)
                    self.assertFalse(os.path.islink(self.dir.file(p.kept)))
                    self.assertEqual(self.dir.read(p.kept), EARLIER)
                    self.assertEqual(self.dir.read(p.input), p.data)
                    self.assertEqual(self.dir.read("elsewhere.dat"),
                                     b"elsewhere\r\n")

    @unittest.skipIf(UNDER_WINE, "wine makes no links of Linux's")
    def test_an_output_that_is_a_second_name_of_its_own_is_refused(self):
        # Its copy, its mark, or the name they are made under, by a hard
        # link or a symbolic one: nothing is written, the copy least of all.
        for program, p in PROGRAMS.items():
            for own in (p.kept, p.mark, p.made):
                for link in (os.link, os.symlink):
                    with self.subTest(program=program, own=own,
                                      link=link.__name__):
                        self.dir = self.new_dir()
                        self.dir.write(p.input, p.data)
                        self.dir.write(own, EARLIER)
                        link(own if link is os.symlink else self.dir.file(own),
                             self.dir.file(p.output))
                        done = self.dir.run(program, p.answers,
                                            stderr=subprocess.PIPE)
                        self.assertEqual((done.stdout, done.status),
                                         (p.error, 1))
                        self.assertEqual(done.stderr, p.told(
                            p.output.encode() + b" is " + own.encode()
                            + b" under another name: remove what is named "
                            + p.output.encode() + b", then start "
                            + program.encode() + b" again"))
                        self.assertEqual(self.dir.read(own), EARLIER)
                        self.assertFiles(p.input, p.output, own)

    @unittest.skipIf(UNDER_WINE, "wine's command interpreter opens no "
                     "stream on a name it is given here")
    def test_no_stream_writes_into_the_copy(self):
        # Standard error on the copy (by name, or as a second name of it)
        # gets nothing, and the copy becomes the list; standard output on it
        # stops the run before anything is changed.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program, stream="error"):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                self.dir.write(p.kept, b"")
                with open(self.dir.file(p.kept), "ab") as aside:
                    done = self.dir.run(program, b"", stderr=aside)
                self.assertEqual(done.status, 0)
                self.assertEqual(self.dir.read(p.kept), EARLIER)
            with self.subTest(program=program, stream="output"):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                self.dir.write(p.kept, b"older\r\n")
                with open(self.dir.file(p.kept), "ab") as shown:
                    done = self.dir.run(program, p.answers, stdout=shown,
                                        stderr=subprocess.PIPE)
                self.assertEqual(done.status, 1)
                self.assertEqual(done.stderr, p.error + b" - "
                                 + p.told(p.screen_is_a_file(p.kept)))
                self.assertEqual(self.dir.read(p.kept), b"older\r\n")
                self.assertEqual(self.dir.read(p.output), EARLIER)

    def test_what_stands_at_the_marks_name_and_is_no_mark_stops_the_run(self):
        # An empty file (a shell's `2> uclass.wip`) or a folder.
        for program, p in PROGRAMS.items():
            for planted in ("file", "folder"):
                with self.subTest(program=program, planted=planted):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    if planted == "file":
                        self.dir.write(p.mark, b"")
                    else:
                        os.mkdir(self.dir.file(p.mark))
                    done = self.dir.run(program, p.answers,
                                        stderr=subprocess.PIPE)
                    self.assertEqual((done.stdout, done.status), (p.error, 1))
                    self.assertEqual(done.stderr, p.told(
                        p.mark.encode() + b", which marks a part-written "
                        + p.output.encode() + b", is no mark that a run made:"
                        b" remove it, then start " + program.encode()
                        + b" again"))
                    self.assertEqual(self.dir.read(p.output), EARLIER)
                    self.assertFiles(p.input, p.output, p.mark)

    def test_a_folder_at_the_copys_name_stops_the_run(self):
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                os.mkdir(self.dir.file(p.kept))
                done = self.dir.run(program, p.answers, stderr=subprocess.PIPE)
                self.assertEqual((done.stdout, done.status), (p.error, 1))
                self.assertEqual(done.stderr, p.copy_failed(
                    b"a folder is in the way", b"rename the folder "
                    + p.kept.encode() + b" or move it away"))
                self.assertEqual(self.dir.read(p.output), EARLIER)
                self.assertFiles(p.input, p.output, p.kept)

    @unittest.skipIf(RUNNER, "would fail the emulator's calls too")
    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_no_room_for_the_copy_changes_no_file(self):
        # The disk is full for the copy's file alone, with strace.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                # Its bytes go by copy_file_range, or by write where the
                # kernel cannot.
                done, _ = traced(self.dir, self.dir.command(program),
                                 ["-P", self.dir.file(p.made), "-e",
                                  "trace=write,copy_file_range", "-e",
                                  "inject=write,copy_file_range:error=ENOSPC"],
                                 input=p.answers, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
                self.assertEqual((done.stdout, done.status), (p.error, 1))
                self.assertEqual(done.stderr, p.copy_failed(
                    b"the disk is full", b"make room on the disk"))
                self.assertEqual(self.dir.read(p.output), EARLIER)
                self.assertFiles(p.input, p.output)

    @unittest.skipIf(UNDER_WINE, "wine grants what Linux refuses")
    def test_an_output_that_cannot_be_copied_is_not_emptied(self):
        # An output that may be written but not read, and a folder where no
        # new file may be made. As root, whom no mode stops, the program
        # runs as nobody, from a copy that nobody may run.
        as_nobody = as_nobody_when_root()
        for program, p in PROGRAMS.items():
            for what in ("output", "folder"):
                with self.subTest(program=program, what=what):
                    command = runnable_by_anyone(self, program)
                    self.dir = self.new_dir()
                    os.chmod(self.dir.path, 0o777)
                    self.dir.write(p.input, p.data)
                    self.dir.write(p.output, EARLIER)
                    os.chmod(self.dir.file(p.output), 0o666)
                    if what == "output":
                        os.chmod(self.dir.file(p.output), 0o222)
                    else:
                        os.chmod(self.dir.path, 0o555)
                    done = self.dir.run(program, p.answers + b"x",
                                        stderr=subprocess.PIPE,
                                        preexec_fn=as_nobody, command=command)
                    os.chmod(self.dir.path, 0o755)
                    os.chmod(self.dir.file(p.output), 0o644)
                    self.assertEqual((done.stdout, done.status), (p.error, 1))
                    self.assertEqual(done.stderr, p.copy_failed(
                        b"no permission", b"ask for leave to read "
                        + p.output.encode() + b" and to write in this folder,"
                        b" or work in a folder of your own"))
                    self.assertEqual(self.dir.read(p.output), EARLIER)
                    self.assertFiles(p.input, p.output)


class TwoRunsAtOnce(Case):
    def test_a_second_writer_stops_and_so_does_a_reader_of_its_output(self):
        # The first run has written one line and waits at a prompt.
        firsts = {"placement": (b"11B\n", PROMPT, placed_line(ANN, b"11B")),
                  "clubroll": (b"y\nmember\n01-01-01\n", QUESTION, LIBRARY)}
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                first_answer, second_prompt, first_line = firsts[program]
                first = Conversation(self.dir, program)
                first.expect(PROMPT if program == "placement" else QUESTION)
                first.answer(first_answer)
                first.expect(echo(BOB if program == "placement" else
                                  PLACED[30:58]) + second_prompt)
                self.assertEqual(self.dir.read(p.output), first_line)

                second = self.dir.run(program, p.answers)
                self.assertRun(second, p.error, 1)
                self.assertEqual(self.dir.read(p.output), first_line)
                if program == "placement":
                    # clubroll does not read a list half written.
                    reader = self.dir.run("clubroll", b"y\nm\n1\n")
                    self.assertRun(reader, b"error in uclass.dat", 1)
                    self.assertFalse(self.dir.exists("library.dat"))

                first.answer(p.answers[len(first_answer):] + b"x")
                self.assertEqual(first.finish(), 0)
                self.assertEqual(self.dir.read(p.output), p.written)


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
        self.assertRun(writer, b"error in uclass.dat", 1)
        self.assertEqual(self.dir.read("uclass.dat"), placed)
        reader.answer(b"y\nm\n1\n" * many + b"x")
        self.assertEqual(reader.finish(60), 0)
        self.assertEqual(self.dir.read("library.dat"),
                         b"".join(line + b"M         1       \r\n"
                                  for line in lines))

    def test_a_run_at_the_pause_holds_no_lock(self):
        # The first run's file is complete and closed while it waits for its
        # key: a second run may write the file at once.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                first = Conversation(self.dir, program)
                first.answer(p.answers)
                first.expect(PAUSE_PROMPT)
                second = self.dir.run(program, p.answers + b"x")
                self.assertEqual(second.status, 0)
                self.assertTrue(second.stdout.endswith(PAUSE))
                first.answer(b"x")
                self.assertEqual(first.finish(), 0)
                self.assertEqual(self.dir.read(p.output), p.written)


class InputChangedUnderTheRun(Case):
    """Another program, which takes no lock, writes the list that a run is
    reading: the run ends with the input's message, and what it wrote is
    whole lines."""

    MANY = 3000  # more than one read block
    LINES = students(MANY)
    LISTED = b"".join(line + b"\r\n" for line in LINES)

    def test_a_list_rewritten_cut_or_lengthened_while_it_is_read(self):
        many, lines, listed = self.MANY, self.LINES, self.LISTED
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
                self.assertEqual(talk.told,
                                 PROGRAMS["placement"].told(
                                     b"class.dat was changed by another"
                                     b" program while placement read it:"
                                     b" close that program, then start"
                                     b" placement again"))
                self.assertNotIn(PAUSE_PROMPT, talk.seen)
                written = self.dir.read("uclass.dat")
                # The last answer, x, goes to the student added at the end.
                whole = b"".join(placed_line(line, b"11B") for line in lines)
                whole += placed_line(ANN, b"x")
                self.assertTrue(whole.startswith(written))
                self.assertTrue(written.endswith(b"\r\n"))

    def test_a_list_changed_with_its_time_set_back(self):
        # The writer keeps the list's identity and size and puts its time of
        # the last write back; its change time, which the system sets on
        # every change, still tells. Each program's list: class.dat, and the
        # uclass.dat that clubroll reads.
        many, listed = self.MANY, self.LISTED
        others = b"".join(record(b"%04d" % i, b"Learner %d" % i, b"F", b"10A")
                          + b"\r\n" for i in range(many))
        self.assertEqual(len(others), len(listed))

        def rewritten_in_place(path):
            with open(path, "r+b") as list_file:
                list_file.write(others)

        def cut_and_regrown(path):
            with open(path, "r+b") as list_file:
                list_file.truncate(0)
                list_file.write(listed)
        # Each program's first question, and an answer for every student.
        dialogue = {"placement": (PROMPT, b"11B\n"),
                    "clubroll": (QUESTION, b"n\n")}
        for program, (asked, answer) in dialogue.items():
            p = PROGRAMS[program]
            for change in (rewritten_in_place, cut_and_regrown):
                with self.subTest(program=program, change=change.__name__):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, listed)
                    path = self.dir.file(p.input)
                    before = os.stat(path)
                    talk = Conversation(self.dir, program)
                    talk.expect(asked)
                    change(path)
                    os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))
                    after = os.stat(path)
                    self.assertEqual((after.st_ino, after.st_size,
                                      after.st_mtime_ns),
                                     (before.st_ino, before.st_size,
                                      before.st_mtime_ns))
                    talk.answer(answer * many + b"x")
                    self.assertEqual(talk.finish(60), 1)
                    self.assertTrue(talk.seen.endswith(p.input_error),
                                    talk.seen[-60:])
                    self.assertNotIn(PAUSE_PROMPT, talk.seen)


# What mounts a FAT image through FUSE, as a school's stick is seen on a
# machine whose kernel has no FAT of its own: mkfs.fat, fusefat and the
# fusermount that unmounts it.
FAT_PATH = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"])
FAT_TOOLS = {tool: shutil.which(tool, path=FAT_PATH)
             for tool in ("mkfs.fat", "fusefat", "fusermount")}


def fat_stick_unavailable():
    """Why no FAT stick can be mounted through FUSE here; None when it can."""
    missing = [tool for tool, path in FAT_TOOLS.items() if not path]
    if missing:
        return "needs " + ", ".join(missing) + " (dosfstools, fusefat)"
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        return f"/dev/fuse cannot be had: {error.strerror}"
    return None


_PR_SET_PDEATHSIG = 1


def ends_with_this_process():
    """In a child: killed when the test's process ends, however it ends (a
    timeout's kill included), so that the stick is unmounted (auto_unmount)
    even when the driver hangs."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG,
                                            signal.SIGKILL, 0, 0, 0)


class FatStick:
    """A FAT image in `folder`, mounted through FUSE at `folder`/stick: its
    times never move, and its change time is its write time. Unmounted at
    close, and by the driver itself should the test end first."""

    def __init__(self, folder):
        image = os.path.join(folder, "stick.img")
        self.mount = os.path.join(folder, "stick")
        os.mkdir(self.mount)
        with open(image, "wb") as f:
            f.truncate(16 * 1024 * 1024)
        subprocess.run([FAT_TOOLS["mkfs.fat"], image], check=True,
                       stdout=subprocess.DEVNULL)
        self.driver = subprocess.Popen(
            [FAT_TOOLS["fusefat"], "-f", "-s", "-o", "rw+,auto_unmount", image,
             self.mount], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=ends_with_this_process)
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.mount):
            if self.driver.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise unittest.SkipTest("fusefat could not mount a stick here")
            time.sleep(0.05)

    def close(self):
        if os.path.ismount(self.mount):
            subprocess.run([FAT_TOOLS["fusermount"], "-u", "-z", self.mount],
                           stderr=subprocess.DEVNULL)
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
            self.driver.wait()


@unittest.skipIf(fat_stick_unavailable(), fat_stick_unavailable())
class ListChangedOnAFatStick(Case):
    """On a FAT stick behind FUSE no time tells a change: the write time
    does not move, and the change time is the write time. A copy of the same
    size over the list while a run reads it, with its time put back, is still
    seen, by the bytes: a long list, a short one read whole at its open, and
    one that ends in a byte 26. The run ends with the input's message, its
    output whole lines."""

    COUNT = 3000  # more than one read block
    LISTS = {
        "a long list": b"".join(line + b"\r\n" for line in students(COUNT)),
        "a short list": CLASS_LIST,
        "a short list ending in a byte 26": CLASS_LIST + b"\x1a",
    }
    DIALOGUE = {"placement": (PROMPT, b"11B\n"), "clubroll": (QUESTION, b"n\n")}

    def test_a_same_size_copy_with_its_time_put_back(self):
        stick = FatStick(self.dir.path)
        self.addCleanup(stick.close)
        for program, (asked, answer) in self.DIALOGUE.items():
            p = PROGRAMS[program]
            for what, listed in self.LISTS.items():
                if UNDER_WINE and program == "placement" and len(listed) > 4096:
                    # wine empties a new output with a byte written and cut
                    # away again, after which fusefat keeps a stale size and
                    # a cluster it freed: a long output fails at its second
                    # cluster. The long list is read the same way on every
                    # system; the short ones show the Windows check.
                    continue
                with self.subTest(program=program, list=what):
                    # Nothing on the stick is removed: it goes whole with
                    # its image.
                    self.dir = Scratch(under=stick.mount)
                    self.dir.write(p.input, listed)
                    path = self.dir.file(p.input)
                    before = os.stat(path)
                    talk = Conversation(self.dir, program)
                    talk.expect(asked)
                    with open(path, "r+b") as list_file:
                        list_file.write(listed.swapcase())
                    os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))
                    after = os.stat(path)
                    self.assertEqual(
                        (after.st_size, after.st_mtime_ns, after.st_ctime_ns),
                        (before.st_size, before.st_mtime_ns,
                         before.st_ctime_ns))
                    talk.answer(answer * self.COUNT + b"x")
                    self.assertEqual(talk.finish(60), 1)
                    self.assertTrue(talk.seen.endswith(p.input_error),
                                    talk.seen[-60:])
                    self.assertNotIn(PAUSE_PROMPT, talk.seen)
                    if UNDER_WINE:
                        continue  # fusefat's stale size shifts the output
                    written = self.dir.read(p.output)
                    self.assertTrue(not written or written.endswith(b"\r\n"),
                                    written)


@unittest.skipUnless(IN_MEMORY, "no file system in memory, where a file "
                     "keeps any time that it is given")
class TimesFarFromNow(Case):
    """A list last written in 2300, 2446 or 1600, whose nanoseconds since
    1970 no 64-bit integer holds, runs as any other; one whose time is set
    so while the run reads it has changed under the run."""

    YEARS = {"2300": 10413792000, "2446": 15020000000, "1600": -11676096000}

    def each_list(self, check):
        """Runs `check(program, path of its list, a time in nanoseconds)`
        for each program and year, in a folder in memory."""
        for p in PROGRAMS.values():
            for year, seconds in self.YEARS.items():
                with self.subTest(program=p.name, year=year):
                    self.dir = self.new_dir(under=IN_MEMORY)
                    self.dir.write(p.input, p.data)
                    check(p, self.dir.file(p.input), seconds * 10**9)

    def test_a_list_of_any_year_runs_clean(self):
        def check(p, path, nanoseconds):
            os.utime(path, ns=(nanoseconds, nanoseconds + 7))
            done = self.dir.run(p.name, p.answers + b"x")
            self.assertEqual(done.status, 0, done.stdout[-80:])
            self.assertTrue(done.stdout.endswith(PAUSE))
            self.assertEqual(self.dir.read(p.output), p.written)
        self.each_list(check)

    def test_a_time_set_while_the_list_is_read(self):
        def check(p, path, nanoseconds):
            talk = Conversation(self.dir, p.name)
            talk.expect(p.first_asked)
            os.utime(path, ns=(nanoseconds, nanoseconds))
            talk.answer(p.answers + b"x")
            self.assertEqual(talk.finish(60), 1)
            self.assertTrue(talk.seen.endswith(p.input_error),
                            talk.seen[-60:])
        self.each_list(check)


class WhatEditorsWrite(Case):
    """A UTF-8 byte order mark at the start of a list or of the answers is
    dropped; a list that starts with a UTF-16 one is refused before its
    output is emptied."""

    UTF8 = b"\xef\xbb\xbf"
    def test_a_utf8_mark_is_no_data(self):
        for program, p in PROGRAMS.items():
            for where in ("the list", "the answers", "both"):
                with self.subTest(program=program, where=where):
                    self.dir = self.new_dir()
                    data, answers = p.data, p.answers + b"x"
                    if where != "the answers":
                        data = self.UTF8 + data
                    if where != "the list":
                        answers = self.UTF8 + answers
                    self.dir.write(p.input, data)
                    result = self.dir.run(program, answers)
                    self.assertEqual(result.status, 0)
                    self.assertTrue(result.stdout.startswith(
                        p.first_asked))
                    self.assertTrue(result.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p.output),
                                     p.written)

    def test_a_utf16_list_is_refused_and_nothing_changes(self):
        for program, p in PROGRAMS.items():
            for mark in (b"\xff\xfe", b"\xfe\xff"):
                with self.subTest(program=program, mark=mark):
                    self.dir = self.new_dir()
                    # A list in UTF-16 as an editor saves it.
                    wide = p.data.decode("latin-1").encode(
                        "utf-16-le" if mark == b"\xff\xfe" else "utf-16-be")
                    self.dir.write(p.input, mark + wide)
                    self.dir.write(p.output, EARLIER)
                    result = self.dir.run(program, p.answers)
                    self.assertRun(result, p.input_error, 1)
                    self.assertEqual(self.dir.read(p.output),
                                     EARLIER)


if __name__ == "__main__":
    unittest.main()
