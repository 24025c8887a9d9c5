"""What reaches the disk, and when: each line before the next question, a
whole line for every student finished when a kill or a signal ends the
run, whole lines when the disk fills up, and the syncs and the close
behind status 0 (a failing one is the output's write error). A case goes
here when its promise is about what a file holds after the run, however
it ended."""

import os
import random
import re
import resource
import shlex
import shutil
import signal
import subprocess
import time
import unittest

from harness import (ANN, BOB, CLASS_LIST, Case, Conversation, EARLIER,
                     TmuxCase,
                     ENDING_SIGNALS, LONG_LINE, OUTPUT_BUFFER, PAUSE,
                     PAUSE_PROMPT, PROGRAMS, PROMPT, QUESTION, RUNNER,
                     SANITIZED, SEPARATOR, UNDER_WINE, as_nobody_when_root, calls_by_file, echo,
                     placed_line, runnable_by_anyone, students, traced)

LINE = 30  # a record line and its CR LF
MEMBER_LINE = 48  # a member line and its CR LF


def limited_file_size(limit):
    """Makes a child's files stop growing at `limit` bytes. The program
    itself must keep the limit's signal from killing it, so that the limit
    acts as a full disk."""
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


class OneAnswerAtATime(Case):
    def test_placement_writes_each_line_before_the_next_student(self):
        self.dir.write("class.dat", ANN + b"\r\n" + BOB + b"\r\n")
        talk = Conversation(self.dir, "placement")
        talk.expect(b"(3char) ")
        self.assertEqual(self.dir.read("uclass.dat"), b"")
        talk.answer(b"11B\n")
        talk.expect(echo(BOB) + PROMPT)
        self.assertEqual(self.dir.read("uclass.dat"), placed_line(ANN, b"11B"))
        talk.answer(b"11C\n")
        talk.expect(PAUSE_PROMPT)
        self.assertEqual(self.dir.read("uclass.dat"),
                         placed_line(ANN, b"11B") + placed_line(BOB, b"11C"))
        self.assertTrue(talk.still_waiting(), "the pause did not wait")
        talk.answer(b"x")
        self.assertEqual(talk.finish(), 0)
        self.assertTrue(talk.seen.endswith(PAUSE))

    def test_clubroll_writes_each_member_before_the_next_student(self):
        self.dir.write("uclass.dat", ANN + b"\r\n" + BOB + b"\r\n")
        talk = Conversation(self.dir, "clubroll")
        talk.expect(b"(Y/N)  ")
        talk.answer(b"y\n")
        talk.expect(b"secretary ")
        talk.answer(b"member\n")
        talk.expect(b"dd-mm-yy ")
        talk.answer(b"01-01-01\n")
        talk.expect(echo(BOB) + QUESTION)
        self.assertEqual(self.dir.read("library.dat"),
                         ANN + b"MEMBER    01-01-01\r\n")
        talk.answer(b"n\n")
        talk.expect(b" created in library.dat \r\n\r\n" + PAUSE_PROMPT)
        self.assertTrue(talk.still_waiting(), "the pause did not wait")
        talk.answer(b"\n")
        self.assertEqual(talk.finish(), 0)
        self.assertTrue(talk.seen.endswith(PAUSE))


@unittest.skipIf(RUNNER, "the signal would reach the emulator, not the program")
class KillAtAnyMoment(Case):
    TRIALS = 6

    def kill_during(self, program, stdin_path, delay):
        with open(stdin_path, "rb") as stdin:
            process = self.dir.start(program, stdin=stdin)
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
            "placement": (100000, b"11B\n", b"Update class for student ",
                          LINE, lambda line: placed_line(line, b"11B")),
            "clubroll": (70000, b"y\nmember\n01-01-01\n", SEPARATOR,
                         MEMBER_LINE,
                         lambda line: line + b"MEMBER    01-01-01\r\n"),
        }
        # The delays come from a seed of their own, shown with every
        # failure, so that a failing run can be replayed: E2E_KILL_SEED=n.
        seed = int(os.environ.get("E2E_KILL_SEED", random.randrange(2**32)))
        delays = random.Random(seed)
        for program, (n, answer, due, length, line_of) in cases.items():
            with self.subTest(program=program, seed=seed):
                # A folder of its own: a placement killed leaves its output
                # marked as part-written, which no clubroll reads.
                self.dir = self.new_dir()
                p = PROGRAMS[program]
                lines = students(n)
                self.dir.write(p.input, b"\r\n".join(lines) + b"\r\n")
                self.dir.write("answers", answer * n)
                # An earlier list, which every kill leaves in the copy once
                # the output was emptied, and the output marked.
                self.dir.write(p.output, EARLIER)
                for trial in range(self.TRIALS):
                    shown = self.kill_during(program, self.dir.file("answers"),
                                             delays.uniform(0.02, 0.4))
                    started = shown.count(due)
                    data = self.dir.read(p.output)
                    what = f"trial {trial}, E2E_KILL_SEED={seed}"
                    if self.dir.exists(p.kept):
                        self.assertEqual(self.dir.read(p.kept), EARLIER, what)
                    if data == EARLIER:
                        continue  # killed before the emptying
                    self.assertEqual(self.dir.read(p.kept), EARLIER, what)
                    self.assertTrue(self.dir.exists(p.mark), what)
                    self.assertEqual(len(data) % length, 0, what)
                    written = len(data) // length
                    self.assertIn(written, (started - 1, started), what)
                    self.assertEqual(data, b"".join(
                        line_of(l) for l in lines[:written]), what)
                # A clubroll after the kills refuses the unfinished list and
                # leaves its own as it was.
                if program == "placement" and self.dir.exists(p.mark):
                    self.dir.write("library.dat", EARLIER)
                    done = self.dir.run("clubroll", b"y\n")
                    self.assertEqual((done.stdout, done.status),
                                     (PROGRAMS["clubroll"].input_error, 1))
                    self.assertEqual(self.dir.read("library.dat"), EARLIER)
                    self.assertFalse(self.dir.exists("library.bak"))


@unittest.skipIf(RUNNER, "traces the program's own calls")
@unittest.skipIf(SANITIZED, "the sanitizer's own writes move the count")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class SignalDuringALongLine(Case):
    """A line longer than the output's buffer takes many writes; a signal
    that ends the program, sent while they go out, ends it once the line is
    whole."""

    # The answers, and the line that the long answer makes after the first.
    CASES = {"placement": (b"11B\n" + LONG_LINE + b"\n", placed_line(ANN, b"11B"),
                           BOB[:25] + LONG_LINE + b"\r\n"),
             "clubroll": (b"y\nm\n1\ny\n" + LONG_LINE + b"\n2\n",
                          ANN[:25] + b"11BM         1       \r\n",
                          BOB[:25] + b"11C" + LONG_LINE.upper() + b"2       \r\n")}

    def traced(self, program, answers, *options):
        """Runs `program` under strace; returns its Result and the writes:
        (descriptor, bytes) each."""
        done, calls = traced(self.dir, self.dir.command(program),
                             ["-y", "-e", "trace=write", *options],
                             input=answers, stdout=subprocess.PIPE)
        matched = [re.match(r"write\((\d+)<([^>]*)>, .*\)\s+=\s+(\d+)", line)
                   for line in calls]
        writes = [(int(call[1]), call[2], int(call[3]))
                  for call in matched if call]
        return done, writes

    @staticmethod
    def to_output(program, writes):
        """Where the writes to the output stand among all the writes."""
        output = "/" + PROGRAMS[program].output
        return [i for i, (_, path, _) in enumerate(writes)
                if path.endswith(output)]

    def test_the_line_is_whole_when_the_signal_takes_effect(self):
        for program, (answers, first, long_line) in self.CASES.items():
            p = PROGRAMS[program]
            # Each run in a folder of its own, with no output to copy.
            self.dir = self.new_dir()
            self.dir.write(p.input, p.data)
            _, writes = self.traced(program, answers)
            # The write that goes on with the long line after its first
            # part is in the file.
            output = self.to_output(program, writes)
            when = output[2] + 1
            # Every one is held, not only those a terminal sends: the
            # faults sent with kill, STKFLT and the real-time ones too.
            for number in ENDING_SIGNALS:
                with self.subTest(program=program, signal=number):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    done, _ = self.traced(
                        program, answers,
                        "-e", f"inject=write:signal={int(number)}:when={when}")
                    self.assertEqual(done.status, -number)
                    self.assertNotIn(PAUSE_PROMPT, done.stdout)
                    self.assertEqual(self.dir.read(p.output),
                                     first + long_line)

    def test_every_long_line_holds_the_signals_not_only_the_first(self):
        p = PROGRAMS["placement"]
        answers = LONG_LINE + b"\n" + LONG_LINE + b"\n"
        self.dir.write(p.input, p.data)
        _, writes = self.traced("placement", answers)
        output = self.to_output("placement", writes)
        # A write in the middle of the second long line, in a folder with
        # no output to copy, as the first run's was.
        second = (len(output) // 2) + 1
        self.dir = self.new_dir()
        self.dir.write(p.input, p.data)
        done, _ = self.traced(
            "placement", answers,
            "-e", f"inject=write:signal=SIGTERM:when={output[second] + 1}")
        self.assertEqual(done.status, -signal.SIGTERM)
        self.assertEqual(self.dir.read(p.output),
                         ANN[:25] + LONG_LINE + b"\r\n" +
                         BOB[:25] + LONG_LINE + b"\r\n")


@unittest.skipUnless(UNDER_WINE, "wine passes a SIGINT on as Ctrl+C")
class CtrlCDuringALongLine(Case):
    """A Windows program gets Ctrl+C from its console; wine gives it one for
    each SIGINT. Held during a long line, it ends the run once the line is
    whole, with the status of a run that Ctrl+C ended; at any other time
    the system ends the run at once."""

    # As wine reports the status that a Ctrl+C end leaves: its low byte.
    HELD_END = 0xC000013A & 0xFF
    # Long enough for its writes to be caught in the middle.
    LONGEST = b"x" * (16 << 20)

    def start(self, answers):
        self.dir.write("class.dat", CLASS_LIST)
        talk = Conversation(self.dir, "placement")
        self.addCleanup(talk.process.kill)
        talk.expect(PROMPT)
        talk.answer(answers)
        return talk

    def interrupt(self, talk):
        os.kill(talk.process.pid, signal.SIGINT)
        try:
            talk.process.wait(30)
        except subprocess.TimeoutExpired:
            self.fail("Ctrl+C did not end the run")
        talk.seen += talk.process.stdout.read()

    def test_ctrl_c_in_the_middle_of_a_long_line_ends_the_run_once_whole(self):
        line = ANN[:25] + self.LONGEST + b"\r\n"
        for attempt in range(5):
            self.dir = self.new_dir()
            talk = self.start(self.LONGEST + b"\n")
            # Stopped while the line is part written, the run is interrupted
            # there: in its first half, so that wine's Ctrl+C, which reaches
            # the program on a thread of its own some time after the signal,
            # comes while the rest of the line still goes out.
            deadline = time.monotonic() + 30
            caught = False
            while talk.process.poll() is None and time.monotonic() < deadline:
                size = os.stat(self.dir.file("uclass.dat")).st_size
                if OUTPUT_BUFFER <= size < len(line) // 2:
                    os.kill(talk.process.pid, signal.SIGSTOP)
                    size = os.stat(self.dir.file("uclass.dat")).st_size
                    caught = size < len(line) // 2
                    if caught:
                        os.kill(talk.process.pid, signal.SIGINT)
                    os.kill(talk.process.pid, signal.SIGCONT)
                    break
            if not caught:
                talk.process.kill()
                talk.process.wait()
                continue
            try:
                talk.process.wait(30)
            except subprocess.TimeoutExpired:
                self.fail("the run went on after the line was whole")
            talk.seen += talk.process.stdout.read()
            if talk.process.returncode == 0 and attempt < 4:
                # Under load wine may hand the Ctrl+C on only once the line
                # is whole and nothing is held: the read of the next answer
                # then ends, and the run ends whole (see DEVELOPING.md).
                continue
            self.assertEqual(talk.process.returncode, self.HELD_END)
            self.assertEqual(self.dir.read("uclass.dat"), line)
            self.assertNotIn(BOB[:4], talk.seen)
            return
        self.fail("no write of the long line was caught in the middle")

    def test_ctrl_c_after_a_long_line_ends_the_run_at_once(self):
        talk = self.start(LONG_LINE + b"\n")
        talk.expect(echo(BOB) + PROMPT, timeout=30)
        self.interrupt(talk)
        self.assertNotEqual(talk.process.returncode, self.HELD_END)
        self.assertEqual(self.dir.read("uclass.dat"),
                         ANN[:25] + LONG_LINE + b"\r\n")


@unittest.skipIf(RUNNER, "the limit would bind the emulator, not the program")
class DiskFillsUp(Case):
    """The real system's limit on a file's size, met by a short line and by
    one of many writes: the answers of whole_program_test's OnAFullDisk,
    which holds the same rule in memory on every build."""

    def run_limited(self, program, stdin, limit):
        return self.dir.run(program, stdin, timeout=60,
                            preexec_fn=limited_file_size(limit))

    # An answer longer than one write of the output buffer: the
    # file may take its first writes before the limit, and still keeps none
    # of that line.

    # The limit binds every file, the output's mark too: each run has room
    # for the mark, a few lines, and part of the next line.
    def test_placement_keeps_the_whole_lines_written_before(self):
        lines = students(8)
        self.dir.write("class.dat", b"\r\n".join(lines))
        # Room for six lines and part of a seventh.
        for what, seventh, room in (("short line", b"11B", 10),
                                    ("long line", LONG_LINE, 100000)):
            with self.subTest(what):
                self.dir.remove("uclass.wip")
                done = self.run_limited(
                    "placement", b"11B\n" * 6 + seventh + b"\n" + b"11B\n",
                    6 * LINE + room)
                self.assertEqual(done.status, 1)
                self.assertTrue(done.stdout.endswith(
                    b"Update class for student 7\r\n" +
                    done.stdout[done.stdout.rindex(b"Id :"):]))
                self.assertTrue(done.stdout.endswith(b"(3char) error in uclass.dat"))
                self.assertEqual(self.dir.read("uclass.dat"),
                                 b"".join(placed_line(l, b"11B")
                                          for l in lines[:6]))

    def test_clubroll_keeps_the_whole_lines_written_before(self):
        lines = students(6)
        self.dir.write("uclass.dat", b"\r\n".join(lines))
        for what, fifth, room in (("short line", b"m", 20),
                                  ("long line", LONG_LINE, 100000)):
            with self.subTest(what):
                self.dir.remove("library.wip")
                done = self.run_limited(
                    "clubroll", b"y\nm\n1\n" * 4 + b"y\n" + fifth +
                    b"\n1\n" + b"y\nm\n1\n", 4 * MEMBER_LINE + room)
                self.assertEqual(done.status, 1)
                self.assertEqual(done.stdout.count(b"-------------\r\n"), 5)
                self.assertTrue(done.stdout.endswith(
                    b"-------------\r\nerror in librarydat"))
                self.assertEqual(self.dir.read("library.dat"),
                                 b"".join(l + b"M         1       \r\n"
                                          for l in lines[:4]))


@unittest.skipIf(RUNNER, "traces the program's own calls")
@unittest.skipUnless(shutil.which("strace") and shutil.which("tmux") and
                     shutil.which("dash"), "needs strace, tmux and dash")
class EachAnswerTypedOnStableStorage(TmuxCase):
    """On a terminal, where a person types the answers, each line of the
    output is synced before the next student is shown, so that a power cut
    keeps every line answered before it; from a pipe, once at the end."""

    # Three students, the last of them no member of the club: what each
    # program is answered for them, and how its console shows a student.
    LIST = b"".join(line + b"\r\n" for line in students(3))
    ANSWERS = {"placement": [b"11B", b"11C", b"11D"],
               "clubroll": [b"y", b"member", b"01-01-01", b"y", b"chairman",
                            b"02-02-02", b"n"]}
    SHOWN = {"placement": b"Update class for student ", "clubroll": b"Id :"}

    def events(self, program, trace):
        """The run's calls that matter, in order: "student" where one is
        shown, "line" where a line goes to the output, "sync" where the
        output is synced."""
        output = "/" + PROGRAMS[program].output
        found = []
        for line in trace:
            call = re.match(r'(\w+)\((\d+)<([^>]*)>(?:, "(.*))?', line)
            if not call:
                continue
            name, fd, path, data = call.groups()
            if path.endswith(output):
                found.append("sync" if name in ("fsync", "fdatasync")
                             else "line")
            elif name == "write" and fd == "1" and \
                    data.encode().startswith(self.SHOWN[program]):
                found.append("student")
        return found

    def run_on_terminal(self, program, strace_options, pauses=True):
        """Runs `program` under strace on a terminal from dash, typing each
        answer, then the pause's key if it `pauses`; returns what the screen
        shows, the shell's report of its status among it, and the traced
        calls."""
        p = PROGRAMS[program]
        self.dir.write(p.input, self.LIST)
        logs = self.new_dir()
        log = logs.file("strace.log")
        command = shlex.join(["strace", "-y", "-o", log, *strace_options,
                              *self.dir.command(program)])
        self.new_session(shlex.join(
            ["dash", "-c", f"ASAN_OPTIONS=detect_leaks=0 {command}; "
             "echo STATUS=$?; sleep 60"]))
        for answer in self.ANSWERS[program]:
            self.tmux("send-keys", "-t", self.session, "-l",
                      answer.decode())
            self.tmux("send-keys", "-t", self.session, "Enter")
        if pauses:
            self.wait_for(PAUSE_PROMPT.decode())
            self.tmux("send-keys", "-t", self.session, "x")
        self.wait_for("STATUS=")
        with open(log) as f:
            trace = [line.rstrip("\n") for line in f if "(" in line]
        return self.screen(), trace

    def test_each_line_is_synced_before_the_next_student_is_shown(self):
        expected = {"placement": ["student", "line", "sync"] * 3,
                    "clubroll": ["student", "line", "sync"] * 2 + ["student"]}
        for program in PROGRAMS:
            with self.subTest(program=program, console="terminal"):
                self.own_server(f"{self.server}-{program}")
                self.dir = self.new_dir()
                screen, trace = self.run_on_terminal(
                    program, ("-e", "trace=write,fsync,fdatasync"))
                self.assertIn("STATUS=0", screen)
                self.assertEqual(self.events(program, trace),
                                 expected[program] + ["sync"])
            with self.subTest(program=program, console="pipe"):
                self.dir = self.new_dir()
                self.dir.write(PROGRAMS[program].input, self.LIST)
                answers = b"\n".join(self.ANSWERS[program]) + b"\nx"
                done, trace = traced(self.dir, self.dir.command(program),
                                     ("-y", "-e", "trace=write,fsync,fdatasync"),
                                     input=answers, stdout=subprocess.PIPE)
                self.assertEqual(done.status, 0)
                self.assertEqual(self.events(program, trace),
                                 [e for e in expected[program] if e != "sync"]
                                 + ["sync"])

    def test_a_line_that_cannot_be_synced_ends_the_run(self):
        # The second student's line fails its sync: the output's message,
        # status 1, and no third student shown. The output is there before
        # the run, so that no sync of its folder comes between; its copy and
        # its mark take two syncs each before it is emptied.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.own_server(f"{self.server}-{program}")
                self.dir = self.new_dir()
                self.dir.write(p.output, EARLIER)
                screen, trace = self.run_on_terminal(
                    program, ("-e", "trace=write,fsync,fdatasync", "-e",
                              "inject=fsync,fdatasync:error=EIO:when=6"),
                    pauses=False)
                # The keys are typed ahead: the echo of those that come
                # after the run has ended (an answer, its Enter) may stand
                # between the message, its cause, the line that tells of the
                # copy and what the shell prints. The cause follows the
                # message on its line, which the screen wraps wherever a
                # line fills: all is compared without spaces and line ends.
                echoed = "(?:%s)*" % "|".join(
                    re.escape(answer.decode())
                    for answer in self.ANSWERS[program])
                cause = p.told(p.output.encode()
                               + b" cannot be written, the disk failed (an"
                               b" I/O error): copy the lists to a sound disk,"
                               b" then start " + program.encode() + b" again")
                pieces = (p.error, b" - " + cause,
                          p.left_note(2, output_failed=True), b"STATUS=1")
                self.assertRegex(
                    re.sub(r"\s", "", screen), echoed.join(
                        re.escape(re.sub(r"\s", "", piece.decode()))
                        for piece in pieces))
                self.assertEqual(self.events(program, trace),
                                 ["student", "line", "sync"] * 2)


@unittest.skipIf(RUNNER, "traces the program's own calls")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class OnStableStorage(Case):
    """The output and, when the run made it, its directory are synced
    before the output is closed; a sync that fails is the output's write
    error."""

    def traced(self, program, *options):
        """Runs `program` under strace (tracing fsync, unless `options`
        say what); returns its Result and the traced calls."""
        done, calls = traced(self.dir, self.dir.command(program),
                             options or ("-e", "trace=fsync"),
                             input=PROGRAMS[program].answers,
                             stdout=subprocess.PIPE)
        return done, calls

    def test_the_output_and_a_new_name_reach_the_disk(self):
        # Which files are synced, by the paths that strace gives their
        # descriptors: the copy of an output that held anything, then the
        # mark, each its bytes under the name it is made as and its folder
        # once it has its own; the output, then the folder that received
        # its new name (a file that existed already has its name on disk);
        # and the folder once the mark has left it.
        for program, p in PROGRAMS.items():
            for existed in (False, True):
                with self.subTest(program=program, existed=existed):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    if existed:
                        self.dir.write(p.output, EARLIER)
                    done, syncs = self.traced(program, "-y", "-e",
                                              "trace=fsync")
                    folder = os.path.realpath(self.dir.path)
                    synced = [re.match(r"fsync\(\d+<(.*)>\)", call)[1]
                              for call in syncs]
                    self.assertEqual(done.status, 0)
                    made = os.path.join(folder, p.kept[:-3] + "tmp")
                    output = os.path.join(folder, p.output)
                    self.assertEqual(
                        synced, ([made, folder, made, folder, output]
                                 if existed else
                                 [made, folder, output, folder]) + [folder])
                    self.assertEqual(self.dir.read(p.output), p.written)

    def test_a_link_to_a_file_not_there_yet(self):
        # The file is made where the link leads, in the same folder or
        # another, and the folder that received the new entry is synced.
        for program, p in PROGRAMS.items():
            for target in ("new.dat", "elsewhere/new.dat"):
                with self.subTest(program=program, target=target):
                    self.dir = self.new_dir()
                    os.mkdir(self.dir.file("elsewhere"))
                    self.dir.write(p.input, p.data)
                    os.symlink(target, self.dir.file(p.output))
                    done, trace = self.traced(
                        program, "-e", "trace=openat,fsync,unlink")
                    self.assertEqual(done.status, 0)
                    self.assertEqual(self.dir.read(target), p.written)
                    # From the mark in place (its name taken, and its
                    # folder synced) to its removal, which sync their own.
                    marked = next(i for i, line in enumerate(trace)
                                  if f'"{p.mark}", O_RDONLY' in line)
                    begun = next(i for i in range(marked, len(trace))
                                 if trace[i].startswith("fsync(")) + 1
                    ended = next(i for i, line in enumerate(trace)
                                 if line.startswith(f'unlink("{p.mark}"'))
                    trace = trace[begun:ended]
                    folder = os.path.dirname(target) or "."
                    folders = [line.split(" = ")[-1].strip()
                               for line in trace if line.startswith("openat(")
                               and f'"{folder}' in line and "O_DIRECTORY"
                               in line]
                    self.assertEqual(len(folders), 1, trace)
                    synced = [line for line in trace
                              if line.startswith(f"fsync({folders[0]})")]
                    self.assertEqual(len(synced), 1, trace)

    def test_a_name_given_to_a_file_that_cannot_be_read_again_is_synced(self):
        # Under a umask that leaves a new file unreadable to its maker, the
        # mark cannot be opened again to sync its folder once it has its
        # name: every file system is synced instead, so that the name is on
        # the disk all the same.
        user = as_nobody_when_root()
        # The umask is the program's alone: strace's log stays readable.
        unreadable = ["sh", "-c", 'umask 777 && exec "$@"', "sh"]
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                self.dir.write(p.output, EARLIER)
                os.chmod(self.dir.file(p.output), 0o666)
                os.chmod(self.dir.path, 0o777)
                logs = self.new_dir()
                os.chmod(logs.path, 0o777)
                done, calls = traced(
                    self.dir, unreadable + runnable_by_anyone(self, program),
                    ["-e", "trace=sync"], log_dir=logs,
                    input=p.answers, stdout=subprocess.PIPE, preexec_fn=user)
                os.chmod(self.dir.path, 0o755)
                self.assertEqual(done.status, 0, done.stdout[-200:])
                self.assertTrue(done.stdout.endswith(PAUSE))
                self.assertEqual([line.split("(")[0] for line in calls],
                                 ["sync"], calls)
                self.assertEqual(self.dir.read(p.output), p.written)

    def test_a_folder_that_may_be_written_but_not_read(self):
        # Its entry reaches the disk with the file system that holds the
        # file; a failure of that sync is the output's write error.
        user = as_nobody_when_root()
        for program, p in PROGRAMS.items():
            for failing in (False, True):
                with self.subTest(program=program, failing=failing):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    os.chmod(self.dir.file(p.input), 0o444)
                    logs = self.new_dir()
                    os.chmod(logs.path, 0o777)
                    os.chmod(self.dir.path, 0o333)  # no one may read it
                    # The output's folder is synced after the mark's.
                    options = ["-e", "trace=fsync,syncfs"]
                    if failing:
                        options += ["-e", "inject=syncfs:error=EIO:when=2"]
                    done, calls = traced(
                        self.dir, runnable_by_anyone(self, program), options,
                        log_dir=logs, input=p.answers,
                        stdout=subprocess.PIPE, preexec_fn=user)
                    os.chmod(self.dir.path, 0o700)
                    # The mark, its bytes and its name once it has taken
                    # it, then the output; the mark's removal syncs every
                    # file system, a call of its own.
                    self.assertEqual([line.split("(")[0] for line in calls],
                                     ["fsync", "syncfs"] * 2)
                    if failing:
                        self.assertEqual(done.status, 1)
                        self.assertTrue(done.stdout.endswith(p.error))
                    else:
                        self.assertEqual(done.status, 0)
                        self.assertTrue(done.stdout.endswith(PAUSE))
                    self.assertEqual(self.dir.read(p.output), p.written)

    def test_a_device_is_not_synced(self):
        self.dir.write("class.dat", CLASS_LIST)
        os.symlink(os.devnull, self.dir.file("uclass.dat"))
        done, syncs = self.traced("placement")
        self.assertEqual((done.status, syncs), (0, []))

    # In memory, program_test holds the same rule on every build, and the
    # sweep fails each sync in turn; here the real fsync fails.
    def test_a_sync_that_fails_is_the_outputs_write_error(self):
        for program, p in PROGRAMS.items():
            # Which sync fails: the file's, or the new name's directory's,
            # after the two of the mark.
            for failing in (3, 4):
                with self.subTest(program=program, failing=failing):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    done, _ = self.traced(
                        program, "-e", f"inject=fsync:error=EIO:when={failing}")
                    self.assertEqual(done.status, 1)
                    self.assertTrue(done.stdout.endswith(p.error), done.stdout)
                    self.assertNotIn(PAUSE_PROMPT, done.stdout)
                    self.assertEqual(self.dir.read(p.output), p.written)


    def traced_run(self, program, *options):
        p = PROGRAMS[program]
        return traced(self.dir, self.dir.command(program), options,
                      input=p.answers + b"x", stdout=subprocess.PIPE)

    # The frame's rule for a failing close or sync stands in memory in
    # program_frame_test
    # (AFailingSyncOrCloseOfTheOutputIsReportedWithoutPause), which runs
    # under wine and the sanitizers too, and the sweep fails each close in
    # turn; here the real close fails, with its real descriptors. A failing
    # close of the output is its write error; of the input, which was all
    # read, it loses nothing: status 0 and the pause.
    def test_a_failing_close_of_each_file(self):
        for program, p in PROGRAMS.items():
            self.dir = self.new_dir()
            self.dir.write(p.input, p.data)
            # Which of the program's closes is each file's.
            _, trace = self.traced_run(program, "-e", "trace=openat,close")
            closes = [file for name, file in calls_by_file(trace)
                      if name == "close"]
            # The output's own close is the last of its name: its copy
            # reads it through a descriptor closed before.
            output_closed = len(closes) - closes[::-1].index(p.output)
            for file, status in ((p.output, 1), (p.input, 0)):
                with self.subTest(program=program, failing=file):
                    self.dir = self.new_dir()
                    self.dir.write(p.input, p.data)
                    when = (output_closed if file == p.output
                            else closes.index(file) + 1)
                    done, _ = self.traced_run(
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
