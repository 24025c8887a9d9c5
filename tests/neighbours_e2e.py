"""The operator's shell and neighbours: a lock that someone else holds on a
device, the console pointed at a data file, a pipe behind a data file's
name, a reader that leaves, memory that runs out, a console that someone
made non-blocking, and a sync that fails. Nothing is lost, nothing hangs,
and no failure ends with status 0."""

import fcntl
import os
import resource
import shutil
import subprocess
import threading
import time
import unittest

from harness import (ANN, BOB, CLASS_LIST, CONSOLE_ERROR, PAUSE, PAUSE_PROMPT,
                     RUNNER, RUNS, SANITIZED, UNDER_WINE, Case, Conversation,
                     as_nobody_when_root, echo, peak_memory,
                     runnable_by_anyone, students, traced,
                     UNTRACED_LEAKS)

EARLIER = b"earlier contents\r\n"


def run(case, program, answers, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, **options):
    """Runs `program` with `answers` piped in and its standard error
    captured; returns (stdout, stderr, status)."""
    result = case.dir.run(program, answers, stdout=stdout, stderr=stderr,
                          **options)
    return result.stdout, result.stderr, result.status


class LockHeldElsewhere(Case):
    """A device is written without a lock, so that a lock that another
    process holds on it stops nothing. The lock held here is a shared one:
    it keeps out a run that asks for an exclusive lock, and no other test
    that runs at the same time."""

    def test_a_device_under_someone_elses_lock(self):
        for device in ("/dev/null", "/dev/full"):
            for program, p in RUNS.items():
                with self.subTest(device=device, program=program):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    os.symlink(device, self.dir.file(p["output"]))
                    with open(device, "rb") as held:
                        fcntl.flock(held, fcntl.LOCK_SH)
                        shown, _, status = run(self, program, p["answers"])
                    if device == "/dev/null":
                        self.assertEqual(status, 0)
                        self.assertTrue(shown.endswith(PAUSE))
                    else:  # the first line fails, after it was asked for
                        self.assertEqual(status, 1)
                        self.assertIn(echo(p["data"][:28]), shown)
                        self.assertTrue(shown.endswith(p["error"]))


class ConsoleOnADataFile(Case):
    """Standard output open on a data file gets nothing: the message goes to
    standard error, unless that is a data file too, and no file changes."""

    def open_stream(self, how, name):
        """Opens a data file as a shell redirection would: `>>` appends,
        `1<>` reads and writes from the start."""
        flags = (os.O_WRONLY | os.O_APPEND if how == ">>" else os.O_RDWR)
        return os.open(self.dir.file(name), flags)

    def run_redirected(self, program, stdout, stderr):
        """stdout and stderr: None for a pipe, or (how, file)."""
        p = RUNS[program]
        if UNDER_WINE:
            # wine's interpreter opens a file once: the same file for both
            # streams is shared as 2>&1.
            redirection = " ".join(
                "2>&1" if prefix == "2" and target == stdout
                else f"{prefix}{target[0]} {target[1]}"
                for prefix, target in (("", stdout), ("2", stderr)) if target)
            return run(self, program, p["answers"],
                       command=self.dir.command_redirected(program,
                                                           redirection))
        streams = {}
        for key, target in (("stdout", stdout), ("stderr", stderr)):
            if target:
                streams[key] = self.open_stream(*target)
        try:
            return run(self, program, p["answers"], **streams)
        finally:
            for fd in streams.values():
                os.close(fd)

    def stdout_cases(self, program):
        p = RUNS[program]
        files = {p["input"]: p["input_error"], p["output"]: p["error"]}
        hows = (">>",) if UNDER_WINE else (">>", "1<>")
        for how in hows:
            for name, message in files.items():
                other = p["output"] if name == p["input"] else p["input"]
                for stderr in (None, (">>", name), (">>", other)):
                    yield how, name, stderr, (b"" if stderr else message)

    def test_standard_output_on_a_data_file_stops_the_run(self):
        for program, p in RUNS.items():
            for how, name, stderr, message in self.stdout_cases(program):
                with self.subTest(program=program, stdout=(how, name),
                                  stderr=stderr):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    self.dir.write(p["output"], EARLIER)
                    _, shown_aside, status = self.run_redirected(
                        program, (how, name), stderr)
                    self.assertEqual(status, 1)
                    if not stderr:
                        self.assertEqual(shown_aside, message)
                    self.assertEqual(self.dir.read(p["input"]), p["data"])
                    self.assertEqual(self.dir.read(p["output"]), EARLIER)

    def test_standard_error_alone_on_a_data_file_gets_nothing(self):
        for program, p in RUNS.items():
            for name in (p["input"], p["output"]):
                with self.subTest(program=program, stderr=name):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    self.dir.write(p["output"], EARLIER)
                    shown, _, status = self.run_redirected(
                        program, None, (">>", name))
                    if UNDER_WINE and name == p["output"]:
                        # wine's interpreter shares no writes of the file it
                        # opened: the output cannot be opened, and nothing
                        # changes.
                        self.assertEqual((shown, status), (p["error"], 1))
                        self.assertEqual(self.dir.read(name), EARLIER)
                        continue
                    self.assertEqual(status, 0)
                    self.assertTrue(shown.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p["input"]), p["data"])
                    self.assertEqual(self.dir.read(p["output"]), p["written"])


@unittest.skipIf(UNDER_WINE, "wine cannot identify a pipe that Linux opened")
class PipeBehindADataFile(Case):
    def test_a_data_file_that_is_the_consoles_pipe(self):
        # (the data file, what it leads to, the message on standard output,
        # the one on standard error)
        for program, p in RUNS.items():
            cases = ((p["output"], "/dev/stdin", p["error"], b""),
                     (p["input"], "/dev/stdout", b"", p["input_error"]))
            for name, target, shown_message, aside_message in cases:
                with self.subTest(program=program, file=name, target=target):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    if os.path.lexists(self.dir.file(name)):
                        os.remove(self.dir.file(name))
                    os.symlink(target, self.dir.file(name))
                    shown, aside, status = run(self, program, p["answers"])
                    self.assertEqual((shown, aside, status),
                                     (shown_message, aside_message, 1))


@unittest.skipIf(RUNNER, "the signal is the program's own, not the emulator's")
class ReaderThatLeaves(Case):
    def test_the_files_come_out_whole_and_the_status_is_1(self):
        many = 3000
        lines = students(many)
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        self.dir.write("answers", b"11B\n" * many)
        with open(self.dir.file("answers"), "rb") as answers:
            process = subprocess.Popen(self.dir.command("placement"),
                                       stdin=answers, stdout=subprocess.PIPE,
                                       cwd=self.dir.path)
        self.assertEqual(len(process.stdout.read(100)), 100)
        process.stdout.close()
        self.assertEqual(process.wait(20), 1)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(l[:25] + b"11B\r\n" for l in lines))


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
        p = RUNS[program]
        command = runnable_by_anyone(self, program)
        if console == "a pipe":
            result = self.dir.run(program, p["answers"],
                                  preexec_fn=preexec_fn, command=command)
            return result.stdout, result.status
        master, slave = os.openpty()
        try:
            done = subprocess.Popen(command,
                                    stdin=subprocess.DEVNULL, stdout=slave,
                                    cwd=self.dir.path, preexec_fn=preexec_fn)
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
        for program, p in RUNS.items():
            files = ((p["input"], p["input_error"]),
                     (p["output"], p["error"]))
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
                            self.dir.write(p["input"], p["data"])
                            if name == p["input"]:
                                os.remove(self.dir.file(name))
                            make(self.dir, name)
                            shown, status = self.run_with_console(
                                program, console,
                                user if modes_stop else None)
                            # A terminal turns the line feeds it shows into
                            # CR LF; the message has none.
                            self.assertEqual((shown, status), (message, 1))
                            if name == p["output"]:
                                self.assertEqual(self.dir.read(p["input"]),
                                                 p["data"])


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

            def limit_memory():
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

            with self.subTest(extra_mib=extra_mib):
                self.dir = self.new_dir()
                self.dir.write("class.dat", CLASS_LIST)
                shown, _, status = run(self, "placement",
                                       code + b"\n11C\n",
                                       preexec_fn=limit_memory, timeout=60)
                self.assertIn(status, (0, 1))
                endings[status] += 1
                written = self.dir.read("uclass.dat")
                if status == 0:
                    self.assertTrue(shown.endswith(PAUSE))
                    self.assertEqual(written, whole)
                else:
                    self.assertTrue(shown.endswith(CONSOLE_ERROR)
                                    or shown.endswith(b"error in uclass.dat"))
                    self.assertIn(written, (b"", ANN[:25] + code + b"\r\n"))
        # Both kinds of ending were met: the sweep reached the limits where
        # memory runs out, and those where it does not.
        self.assertTrue(endings[0] and endings[1], endings)


@unittest.skipIf(UNDER_WINE, "a Linux descriptor's flags")
class NonBlockingConsole(Case):
    def answer_slowly(self, program, before=()):
        """Runs `program` (after the command `before`, a tracer say) with
        its answers coming a line at a time through a non-blocking pipe;
        returns its status and what it showed."""
        p = RUNS[program]
        self.dir = self.new_dir()
        self.dir.write(p["input"], p["data"])
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        process = subprocess.Popen([*before, *self.dir.command(program)],
                                   stdin=read_end, stdout=subprocess.PIPE,
                                   cwd=self.dir.path, env=UNTRACED_LEAKS)
        os.close(read_end)
        try:
            for line in p["answers"].splitlines(keepends=True) + [b"x"]:
                time.sleep(0.1)
                os.write(write_end, line)
        except BrokenPipeError:
            pass  # the run ended before its answers; its status tells why
        os.close(write_end)
        shown = process.stdout.read()
        process.stdout.close()
        return process.wait(20), shown

    def test_answers_that_come_slowly_through_a_non_blocking_pipe(self):
        for program, p in RUNS.items():
            with self.subTest(program=program):
                status, shown = self.answer_slowly(program)
                self.assertEqual(status, 0)
                self.assertTrue(shown.endswith(PAUSE))
                self.assertEqual(self.dir.read(p["output"]), p["written"])

    @unittest.skipIf(RUNNER, "traces the program's own calls")
    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_wait_that_a_signal_interrupts_goes_on(self):
        # The first wait for an answer ends by a signal, before the answer
        # is there: the wait is made again, and the run is not taken as
        # one whose console cannot be read.
        p = RUNS["placement"]
        status, shown = self.answer_slowly(
            "placement", ["strace", "-o", os.devnull, "-e", "trace=poll",
                          "-e", "inject=poll:error=EINTR:when=1"])
        self.assertEqual(status, 0)
        self.assertTrue(shown.endswith(PAUSE))
        self.assertEqual(self.dir.read(p["output"]), p["written"])

    def test_a_non_blocking_output_with_a_slow_reader(self):
        many = 3000  # far more dialogue than a pipe holds
        lines = students(many)
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        process = subprocess.Popen(self.dir.command("placement"),
                                   stdin=subprocess.PIPE, stdout=write_end,
                                   cwd=self.dir.path)
        os.close(write_end)
        feeding = threading.Thread(
            target=process.communicate, args=(b"11B\n" * many + b"x",))
        feeding.start()
        time.sleep(0.5)
        shown = b""
        while chunk := os.read(read_end, 65536):
            shown += chunk
        os.close(read_end)
        feeding.join(20)
        self.assertEqual(process.wait(20), 0)
        self.assertEqual(shown.count(b"Update class for student "), many)
        self.assertTrue(shown.endswith(PAUSE))
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(l[:25] + b"11B\r\n" for l in lines))


@unittest.skipIf(RUNNER, "traces the program's own calls")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class OnStableStorage(Case):
    """The output and, when the run made it, its directory are synced
    before the output is closed; a sync that fails is the output's write
    error."""

    def traced(self, program, *options):
        """Runs `program` under strace (tracing fsync, unless `options`
        say what); returns its output, its status and the traced calls."""
        done, calls = traced(self.dir, self.dir.command(program),
                             options or ("-e", "trace=fsync"),
                             input=RUNS[program]["answers"],
                             stdout=subprocess.PIPE)
        return done.stdout, done.returncode, calls

    def test_the_output_and_a_new_name_reach_the_disk(self):
        for program, p in RUNS.items():
            for existed, synced in ((False, 2), (True, 1)):
                with self.subTest(program=program, existed=existed):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    if existed:
                        self.dir.write(p["output"], EARLIER)
                    shown, status, syncs = self.traced(program)
                    self.assertEqual(status, 0)
                    self.assertEqual(len(syncs), synced, syncs)
                    self.assertEqual(self.dir.read(p["output"]), p["written"])

    def test_a_link_to_a_file_not_there_yet(self):
        # The file is made where the link leads, in the same folder or
        # another, and the folder that received the new entry is synced.
        for program, p in RUNS.items():
            for target in ("new.dat", "elsewhere/new.dat"):
                with self.subTest(program=program, target=target):
                    self.dir = self.new_dir()
                    os.mkdir(self.dir.file("elsewhere"))
                    self.dir.write(p["input"], p["data"])
                    os.symlink(target, self.dir.file(p["output"]))
                    shown, status, trace = self.traced(
                        program, "-e", "trace=openat,fsync")
                    self.assertEqual(status, 0)
                    self.assertEqual(self.dir.read(target), p["written"])
                    folder = os.path.dirname(target) or "."
                    folders = [line.split(" = ")[-1].strip()
                               for line in trace if line.startswith("openat(")
                               and f'"{folder}' in line and "O_DIRECTORY"
                               in line]
                    self.assertEqual(len(folders), 1, trace)
                    synced = [line for line in trace
                              if line.startswith(f"fsync({folders[0]})")]
                    self.assertEqual(len(synced), 1, trace)
                    # Three opens of the output's name at most: as it is,
                    # to create it, and to create its link's target.
                    output_opens = [line for line in trace
                                    if line.startswith("openat(") and
                                    (f'"{p["output"]}"' in line or
                                     f'"{target}"' in line)]
                    self.assertLessEqual(len(output_opens), 3, trace)

    def test_a_folder_that_may_be_written_but_not_read(self):
        # Its entry reaches the disk with the file system that holds the
        # file; a failure of that sync is the output's write error.
        user = as_nobody_when_root()
        for program, p in RUNS.items():
            for failing in (False, True):
                with self.subTest(program=program, failing=failing):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    os.chmod(self.dir.file(p["input"]), 0o444)
                    logs = self.new_dir()
                    os.chmod(logs.path, 0o777)
                    os.chmod(self.dir.path, 0o333)  # no one may read it
                    options = ["-e", "trace=fsync,syncfs"]
                    if failing:
                        options += ["-e", "inject=syncfs:error=EIO"]
                    done, calls = traced(
                        self.dir, runnable_by_anyone(self, program), options,
                        log_dir=logs, input=p["answers"],
                        stdout=subprocess.PIPE, preexec_fn=user)
                    os.chmod(self.dir.path, 0o700)
                    self.assertEqual([line.split("(")[0] for line in calls],
                                     ["fsync", "syncfs"])
                    if failing:
                        self.assertEqual(done.returncode, 1)
                        self.assertTrue(done.stdout.endswith(p["error"]))
                    else:
                        self.assertEqual(done.returncode, 0)
                        self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p["output"]), p["written"])

    def test_a_device_is_not_synced(self):
        self.dir.write("class.dat", CLASS_LIST)
        os.symlink(os.devnull, self.dir.file("uclass.dat"))
        _, status, syncs = self.traced("placement")
        self.assertEqual((status, syncs), (0, []))

    def test_a_sync_that_fails_is_the_outputs_write_error(self):
        for program, p in RUNS.items():
            # Which sync fails: the file's, or the new name's directory's.
            for failing in (1, 2):
                with self.subTest(program=program, failing=failing):
                    self.dir = self.new_dir()
                    self.dir.write(p["input"], p["data"])
                    shown, status, _ = self.traced(
                        program, "-e", f"inject=fsync:error=EIO:when={failing}")
                    self.assertEqual(status, 1)
                    self.assertTrue(shown.endswith(p["error"]), shown)
                    self.assertNotIn(PAUSE_PROMPT, shown)
                    self.assertEqual(self.dir.read(p["output"]), p["written"])


if __name__ == "__main__":
    unittest.main()
