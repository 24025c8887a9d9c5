"""Runs the built programs in scratch directories, byte for byte.

The programs are named by the environment: PLACEMENT and CLUBROLL give their
paths, E2E_RUNNER an optional command to start them with (an emulator, say),
and E2E_PAUSE_TEXT what the pause shows where the system's command
interpreter provides it.
"""

import ctypes
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import scenario

RUNNER = shlex.split(os.environ.get("E2E_RUNNER", ""))
# wine hands a standard stream that a Linux parent opened to the Windows
# program as a handle whose file it cannot identify; one that its command
# interpreter opened is a real file handle.
UNDER_WINE = bool(RUNNER) and os.path.basename(RUNNER[0]).startswith("wine")
UNDER_VALGRIND = bool(RUNNER) and os.path.basename(RUNNER[0]) == "valgrind"

# What the pause at a normal end shows: our own prompt, then the end of the
# line, unless the command interpreter shows its own.
PAUSE = os.fsencode(os.environ.get("E2E_PAUSE_TEXT",
                                   "Press any key to continue . . . \r\n"))
# --help and --version are no part of the console dialogue: their lines end
# as the system's own text files end them.
EOL = b"\r\n" if UNDER_WINE else b"\n"
VERSION = os.environ.get("E2E_VERSION", "")
# The part of it shown while the pause waits.
PAUSE_PROMPT = PAUSE[:-2] if PAUSE.endswith(b"\r\n") else PAUSE


SANITIZED = os.environ.get("E2E_SANITIZED") == "1"

# The bytes that the programs' output buffer holds (Text_output_buf's
# default_capacity): a longer line goes out in several writes.
OUTPUT_BUFFER = 64 * 1024
# An answer that makes a line of three buffers and more, which takes four
# writes.
LONG_LINE = b"x" * (3 * OUTPUT_BUFFER + 3392)

def signals_that_put_the_terminal_back():
    """The signals of the reference's table of signals (held there to the
    programs' own) that put the terminal back first, the stop (TSTP) left
    out: each of them ends the program, and each is held during a long line.
    Three real-time signals stand for all of them."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          os.pardir, "REFERENCE.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    table = text.split("<!-- signals:", 1)[1].split("<!-- end of signals", 1)[0]
    numbers = []
    for row in table.splitlines():
        cells = [cell.strip() for cell in row.strip("|").split("|")]
        if len(cells) < 3 or cells[2] != "puts it back first" or \
                cells[0] == "TSTP":
            continue
        if cells[0] == "RTMIN to RTMAX":
            numbers += [signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX]
        else:
            numbers.append(getattr(signal, "SIG" + cells[0]))
    return tuple(numbers)


ENDING_SIGNALS = signals_that_put_the_terminal_back()


# The leak checker of a sanitized build cannot work under a tracer.
UNTRACED_LEAKS = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")


def traced(scratch, command, options, log_dir=None, **run):
    """Runs `command` in `scratch` under strace with `options`, keeping its
    log in `log_dir` (a scratch directory; `scratch` itself by default);
    returns its Result and the traced calls, a line each."""
    log = (log_dir or scratch).file("strace.log")
    done = subprocess.run(["strace", "-o", log, *options, *command],
                          cwd=scratch.path, env=UNTRACED_LEAKS,
                          **dict(dict(timeout=60), **run))
    with open(log) as f:
        calls = [line.rstrip("\n") for line in f if "(" in line]
    os.remove(log)
    return Result.of(done), calls


def calls_by_file(trace):
    """Each call of a strace trace, by name, with the file it was made on:
    the path that openat gave its descriptor, "console" for standard input
    and output, None for any other (the loader's, a sanitizer's)."""
    names = {0: "console", 1: "console"}
    for line in trace:
        call = re.match(r'(\w+)\((\d+|AT_FDCWD)(?:, "([^"]*)")?.*= (-?\d+)',
                        line)
        if not call:
            continue
        name, fd, path, result = call.groups()
        if name == "openat":
            if int(result) >= 0:
                names[int(result)] = path
            yield name, path
            continue
        yield name, names.get(int(fd))
        if name == "close":
            names.pop(int(fd), None)


def peak_memory(pid, kind="VmHWM"):
    """The peak memory of a running process, in bytes: of its resident set
    (VmHWM), or of its address space (VmPeak)."""
    with open(f"/proc/{pid}/status") as status:
        return int(status.read().split(kind + ":")[1].split()[0]) * 1024


class Result:
    """How a run ended: what it showed on standard output and on standard
    error (None where they were not captured), and its exit status (the
    signal's number below zero, when a signal ended it)."""

    def __init__(self, stdout, status, stderr=None):
        self.stdout = stdout
        self.status = status
        self.stderr = stderr

    @classmethod
    def of(cls, done):
        """The result of a finished subprocess."""
        return cls(done.stdout, done.returncode, done.stderr)


def record(id_, name, sex, class_code):
    """A record line of the student list, without its line end."""
    return id_.ljust(4) + name.ljust(20) + sex + class_code


def echo(line):
    """The console echo of a record line, as both programs show it."""
    line = line.ljust(25)
    return (b"Id :" + line[0:4] + b" Name:" + line[4:24] + b" sex: " +
            line[24:25] + b" class: " + line[25:28] + b"\r\n")


def students(n):
    """n record lines of distinct students, each 28 columns."""
    return [record(b"%04d" % (i % 10000), b"Student %d" % i, b"FM"[i % 2:][:1],
                   b"10A") for i in range(n)]


# The dialogue's texts, as the programs show them.
def placed_line(line, answer):
    """The record line that placement writes for a record line and its
    answer."""
    return line.ljust(25)[:25] + answer.ljust(3) + b"\r\n"


def member_line(line, position, date):
    """The line that clubroll writes for a member: the record line, then
    the position and the date as typed."""
    return line[:28].ljust(28) + position.ljust(10) + date.ljust(8) + b"\r\n"


sample = scenario.sample  # a file of the samples in examples/, as bytes


COUNT = b"Update class for student 1\r\n"
PROMPT = b"Enter class given to student (3char) "
QUESTION = b"Is this member(Y/N)  "
POSITION = b"enter position (member,chairman,secretary "
DATE = b"enter date join dd-mm-yy "
SEPARATOR = b"-------------\r\n"
CONSOLE_ERROR = b"error in standard input"

# What an output holds from an earlier run, before a run that must keep it.
EARLIER = b"earlier contents\r\n"

# How the system's own text ends a line: standard error's lines end so.
LINE_END = b"\r\n" if UNDER_WINE else b"\n"

# Two students of a class list, the same two placed in 11B and 11C, the
# list placement writes for them with those answers, and the library file
# clubroll writes for that list when the first one is enrolled as a member
# on 01-01-01.
def sample_students():
    """The students that the tests share, as doubles/sample_students.txt
    keeps them for both languages: name: record line."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        os.pardir, "doubles", "sample_students.txt")
    with open(path, "rb") as f:
        rows = [line.rstrip(b"\n") for line in f
                if line[:1].isalpha()]
    return {name.decode(): record
            for name, record in (row.split(b" ", 1) for row in rows)}


_STUDENTS = sample_students()
ANN = _STUDENTS["ann"]
BOB = _STUDENTS["bob"]
PLACED_ANN = _STUDENTS["placed_ann"]
PLACED_BOB = _STUDENTS["placed_bob"]
CLASS_LIST = ANN + b"\r\n" + BOB + b"\r\n"
PLACED = PLACED_ANN + b"\r\n" + PLACED_BOB + b"\r\n"
LIBRARY = PLACED_ANN + b"MEMBER    01-01-01\r\n"

class Program:
    """One of the programs: its path (from the environment), its data files
    and their messages, the answers for the two students of its input, what
    it shows of the first student up to its first question, and what those
    answers write."""

    def __init__(self, name, input, data, output, kept, input_error, error,
                 answers, first_asked, written):
        self.name = name
        # From the environment, as the build's tests set it; else the test
        # build's own program, so that a suite runs by itself from a clone.
        built = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             os.pardir, "build", "bin", name)
        self.path = os.environ.get(
            name.upper(), os.path.normpath(built) if os.path.exists(built)
            else "")
        self.input = input
        self.data = data
        self.output = output
        self.kept = kept  # the copy of the output from before the last run
        self.mark = kept[:-3] + "wip"  # while the output is part-written
        self.made = kept[:-3] + "tmp"  # what the copy and mark are made as
        self.input_error = input_error
        self.error = error
        self.answers = answers
        self.first_asked = first_asked
        self.written = written

    def told(self, cause):
        """The line on standard error that tells why a run failed: `cause`
        (bytes), what went wrong and what to do."""
        return self.name.encode() + b": " + cause + LINE_END

    def told_after(self, message, cause):
        """`message`, and then on its line the cause of the failure."""
        return message + b" - " + self.told(cause)

    def kept_note(self):
        """The line that tells, at Ctrl+C, that the copy holds the output
        as it was before the run."""
        return self.told(self.kept.encode() + b" holds "
                         + self.output.encode() + b" as it was before this"
                         b" run: copy " + self.kept.encode() + b" to "
                         + self.output.encode() + b" to have it back")

    def left_note(self, asked, output_failed=False, room_first=False):
        """The line that tells, after a failure once the output was emptied,
        what the output holds (the answers up to student `asked`; some of
        them where the output failed) and that the copy holds the list as
        it was before the run."""
        output, kept = self.output.encode(), self.kept.encode()
        if asked == 0:
            held = b" holds none of this run's answers"
        elif output_failed:
            held = (b" holds some of this run's answers, up to student %d"
                    b" at the most" % asked)
        else:
            held = b" holds this run's answers up to student %d" % asked
        return self.told(output + held + b"; " + kept + b" holds the list as"
                         b" it was before this run: to have that back, "
                         + (b"make room on the disk, then " if room_first
                            else b"")
                         + b"copy " + kept + b" to " + output)

    def copy_failed(self, cause, what_to_do):
        """The cause told when the copy could not be made before the
        output was emptied, and the output was left as it was."""
        return self.told(self.output.encode() + b" is left as it was, for it"
                         b" could not be copied to " + self.kept.encode()
                         + b" first (" + cause + b"): " + what_to_do
                         + b", then start " + self.name.encode() + b" again")

    def screen_is_a_file(self, name):
        """The cause told when standard output is the data file `name`."""
        return (b"standard output is " + name.encode()
                + b": send it to the screen or to another file, then start "
                + self.name.encode() + b" again")


PROGRAMS = {program.name: program for program in (
    Program("placement", input="class.dat", data=CLASS_LIST,
            output="uclass.dat", kept="uclass.bak",
            input_error=b"error in class.dat",
            error=b"error in uclass.dat", answers=b"11B\n11C\n",
            first_asked=COUNT + echo(ANN) + PROMPT, written=PLACED),
    Program("clubroll", input="uclass.dat", data=PLACED,
            output="library.dat", kept="library.bak",
            input_error=b"error in uclass.dat",
            error=b"error in librarydat",
            answers=b"y\nmember\n01-01-01\nn\n",
            first_asked=echo(PLACED[:28]) + QUESTION, written=LIBRARY),
)}


# A file system in memory, where there is one: a large file's hole reads
# there in a fraction of the time that a disk's takes.
IN_MEMORY = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None


def windows_path(path):
    """`path` as a Windows program under wine names it: on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Scratch:
    """A scratch directory to run a program in: in the system's temporary
    folder, or `under` another."""

    def __init__(self, under=None):
        self.path = tempfile.mkdtemp(prefix="e2e-", dir=under)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(self.file(name))

    def remove(self, name):
        """Removes the file `name`, where there is one."""
        if self.exists(name):
            os.remove(self.file(name))

    def command(self, program):
        return RUNNER + [os.path.abspath(PROGRAMS[program].path)]

    def command_redirected(self, program, redirection):
        """Runs `program` under wine's command interpreter, which opens a
        standard stream itself (`< file`, `>> file`)."""
        exe = windows_path(PROGRAMS[program].path)
        return RUNNER + ["cmd", "/c", f"{exe} {redirection}"]

    def run(self, program, stdin=b"", timeout=30, stdout=subprocess.PIPE,
            stderr=None, preexec_fn=None, command=None, arguments=()):
        """Runs `program` (or `command`) here, with `arguments`; returns its
        Result. `stdin` is the bytes piped in, or a file or descriptor to
        read; `stdout` and `stderr` are captured (PIPE) or given as files or
        descriptors."""
        streams = (dict(input=stdin) if isinstance(stdin, bytes)
                   else dict(stdin=stdin))
        done = subprocess.run([*(command or self.command(program)),
                               *arguments], cwd=self.path,
                              stdout=stdout, stderr=stderr,
                              preexec_fn=preexec_fn, timeout=timeout,
                              **streams)
        return Result.of(done)

    def start(self, program, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
              preexec_fn=None, command=None, env=None, stderr=None):
        """Starts `program` (or `command`) here and returns it, running:
        its standard input and output are pipes to it, or the files or
        descriptors given; `preexec_fn` runs in it before the program."""
        return subprocess.Popen(command or self.command(program), stdin=stdin,
                                stdout=stdout, stderr=stderr, cwd=self.path,
                                preexec_fn=preexec_fn, env=env)


# Every process that a case starts, and every one that those leave behind
# (a tmux server, the program on its terminal), stays a descendant of this
# one: orphans come to this process, not to init, so that none escapes the
# look at the end of each case.
_PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

# wine's own server and services outlive a run by design, and belong to the
# wine prefix, not to the case.
_WINE_OWN = re.compile(r"wineserver|\\windows\\system32\\", re.I)


# Processes that a suite starts once for all its cases (a display), which
# outlive each case: the suite ends them itself.
KEPT_FOR_THE_SUITE = set()


def own_processes():
    """The live processes below this one: pid: command line."""
    parents = {}
    lines = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                line = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue  # ended meanwhile
        # The command's name may hold spaces and parentheses: the fields
        # after it follow the last ")".
        state, parent = stat[stat.rindex(b")") + 2:].split()[:2]
        if state != b"Z":
            parents[int(entry)] = int(parent)
            lines[int(entry)] = line.strip()
    below = set()
    for pid in parents:
        chain = []
        at = pid
        while at in parents and at not in below and at != os.getpid():
            chain.append(at)
            at = parents[at]
        if at == os.getpid() or at in below:
            below.update(chain)
    return {pid: lines[pid] for pid in below
            if pid not in KEPT_FOR_THE_SUITE
            and not (UNDER_WINE and _WINE_OWN.search(lines[pid]))}


def end_own_processes(grace=3.0):
    """Ends every process below this one, after `grace` seconds for those
    that are ending by themselves; returns the command lines of those that
    had to be killed."""
    deadline = time.monotonic() + grace
    while own_processes() and time.monotonic() < deadline:
        time.sleep(0.05)
    left = own_processes()
    for pid in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return sorted(left.values())


class Case(unittest.TestCase):
    """A test with a fresh scratch directory. A case that leaves a process
    of its own running fails, and the process is killed."""

    def setUp(self):
        # Registered first, so that it runs after every other cleanup.
        self.addCleanup(self.nothing_left_running)
        for program in PROGRAMS.values():
            if not program.path:
                self.fail(f"the path of {program.name} is not set")
        self.dir = self.new_dir()

    def nothing_left_running(self):
        left = end_own_processes()
        if left:
            self.fail("left running: " + "; ".join(left))

    def new_dir(self, under=None):
        """A further scratch directory, for a case that needs a clean one
        (`under` a folder of its own choice)."""
        scratch = Scratch(under)
        self.addCleanup(scratch.close)
        return scratch

    def assertRun(self, result, stdout, status=0):
        self.assertEqual(result.stdout, stdout)
        self.assertEqual(result.status, status)

    def play_scenarios(self, folder):
        """Plays every scenario file of tests/scenarios/`folder`, each in a
        scratch directory of its own."""
        placeholders = {"pause": PAUSE, "eol": EOL,
                        "version": VERSION.encode()}
        found = scenario.paths(folder)
        self.assertTrue(found, folder)
        for path in found:
            played = scenario.parse(path, placeholders)
            with self.subTest(scenario=played.name):
                self.play(played)

    def play(self, played):
        scratch = self.new_dir()
        expected = dict(played.files)
        for name, data in expected.items():
            scratch.write(name, data)
        for number, step in enumerate(played.steps, 1):
            what = f"{played.name}, run {number}"
            done = self.run_step(scratch, step)
            self.assertEqual(done.stdout, step.screen, what)
            if step.stderr is not None:
                self.assertEqual(done.stderr, step.stderr, what)
            self.assertEqual(done.status, step.status, what)
            step.leave(expected)
            self.assertEqual(sorted(os.listdir(scratch.path)),
                             sorted(expected), what)
            for name, data in expected.items():
                self.assertEqual(scratch.read(name), data, f"{what}: {name}")

    def run_step(self, scratch, step):
        """Runs one step: its answers piped in, or a console input that
        never ends, so that a run or a pause would wait until the
        timeout."""
        if not step.console_open:
            return scratch.run(step.program, step.answers,
                               arguments=step.arguments,
                               stderr=subprocess.PIPE)
        read_end, write_end = os.pipe()
        try:
            return scratch.run(step.program, read_end,
                               arguments=step.arguments,
                               stderr=subprocess.PIPE, timeout=90)
        finally:
            os.close(read_end)
            os.close(write_end)


class TmuxCase(Case):
    """A case with a tmux server of its own; it holds no test itself."""

    def setUp(self):
        super().setUp()
        # A tmux server of its own for each case, so that no case meets
        # another's server starting or shutting down.
        self.server = f"e2e-{os.getpid()}-{self._testMethodName}"
        self.session = "run"
        self.own_server(self.server)

    def own_server(self, name):
        """Makes `name` the tmux server of what follows, shut down at the
        case's end."""
        self.server = name
        self.addCleanup(subprocess.run, ["tmux", "-L", name, "kill-server"],
                        capture_output=True)

    def shell_command(self, program="placement"):
        """The command line that starts `program`, for a shell."""
        return shlex.join(self.dir.command(program))

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-L", self.server, *args],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.fail(f"tmux {' '.join(args)}: {done.stderr}")
        return done.stdout

    def new_session(self, command, columns=120):
        """Starts `command` on a terminal of `columns` by 30, in the scratch
        directory."""
        self.tmux("new-session", "-d", "-s", self.session, "-x", str(columns),
                  "-y", "30", "-c", self.dir.path, command)

    def screen(self, joined=False):
        """The screen's lines; `joined`: each line that the terminal wrapped
        at its edge joined again, as the program wrote it."""
        return self.tmux("capture-pane", "-p", *(["-J"] if joined else []),
                         "-t", self.session)

    def wait_for(self, text, timeout=10, times=1):
        """Waits until the screen shows `text`, `times` times."""
        text = text.rstrip()  # the screen keeps no trailing spaces
        deadline = time.monotonic() + timeout
        while self.screen().count(text) < times:
            if time.monotonic() > deadline:
                self.fail(f"waited for {text!r} {times} times, the screen "
                          f"shows:\n{self.screen()}")
            time.sleep(0.05)


def as_nobody_when_root():
    """What to run a program as: nobody when the tests run as root, whom no
    mode stops; else the user as is."""
    if os.geteuid() != 0:
        return None

    def become_nobody():
        os.setgid(65534)
        os.setuid(65534)
    return become_nobody


def runnable_by_anyone(case, program):
    """The command that runs `program`, or, as root, a copy of it that
    nobody may run wherever the build lies."""
    command = case.dir.command(program)
    if os.geteuid() != 0:
        return command
    programs = case.new_dir()
    os.chmod(programs.path, 0o755)
    copy = programs.file(program)
    shutil.copy(command[-1], copy)
    os.chmod(copy, 0o755)
    return command[:-1] + [copy]


class Conversation:
    """A program started with pipes, answered one line at a time; what it
    tells on standard error is `told` once it has finished."""

    def __init__(self, scratch, program):
        self.process = scratch.start(program, stderr=subprocess.PIPE)
        self.seen = b""
        self.told = b""

    def expect(self, text, timeout=10):
        """Waits until the output seen so far ends with `text`; returns all."""
        deadline = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while not self.seen.endswith(text):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise AssertionError(f"waited for {text!r}, saw {self.seen!r}")
            chunk = os.read(fd, 65536)
            if not chunk:
                raise AssertionError(f"output ended before {text!r}: "
                                     f"{self.seen!r}")
            self.seen += chunk
        return self.seen

    def answer(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def still_waiting(self, seconds=0.5):
        try:
            self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return True
        return False

    def finish(self, timeout=10):
        self.process.stdin.close()
        self.seen += self.process.stdout.read()
        self.process.stdout.close()
        self.told = self.process.stderr.read()
        self.process.stderr.close()
        return self.process.wait(timeout)
