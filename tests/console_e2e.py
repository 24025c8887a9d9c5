"""The console: answers through a pipe and on a real terminal, the pause
on a terminal from a shell that repairs nothing, and a console that
cannot be read, written or waited on, or whose reader leaves. A case goes
here when its promise is about what the operator types or sees."""

import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

from harness import (ANN, BOB, CONSOLE_ERROR, ENDING_SIGNALS, Case, EARLIER, PAUSE,
                     TmuxCase,
                     PAUSE_PROMPT, PROGRAMS, RUNNER, SANITIZED, UNDER_WINE,
                     UNTRACED_LEAKS, placed_line, record, students,
                     windows_path)

# The program's own pause, where no command interpreter pauses for it.
OWN_PAUSE = b"Press any key to continue . . . \r\n"

# What the shell prints after each command: its status and the terminal's
# line mode and echo, as stty shows them.
REPORT = ("echo STATUS=$? MODES=$(stty -a | tr ' ;' '\\n\\n' |"
          " grep -E -x -- '-?(icanon|echo)' | tr '\\n' ,)")
DASH_PROMPT = "dash> "


def open_directory():
    return os.open(".", os.O_RDONLY)


def open_write_only():
    return os.open("answers", os.O_WRONLY | os.O_CREAT)


@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class OnATerminal(TmuxCase):
    """The program on a tmux terminal; the shell prints its exit status."""

    def start(self, program, command=None):
        command = shlex.join(command or self.dir.command(program))
        self.new_session(f"{command}; {REPORT}; sleep 60")

    def test_pause_waits_for_one_key_without_enter_or_echo(self):
        self.dir.write("class.dat", ANN + b"\r\n")
        self.start("placement")
        self.wait_for("(3char) ")
        self.tmux("send-keys", "-t", self.session, "11B", "Enter")
        self.wait_for(PAUSE_PROMPT.decode())
        time.sleep(0.5)
        self.assertNotIn("STATUS=", self.screen())
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for("STATUS=0")
        # Nothing but the end of the line stands between the pause and what
        # the shell prints next: the key was not echoed. The terminal is back
        # in its line mode with echo.
        screen = self.screen()
        after_pause = screen[screen.index(PAUSE_PROMPT.decode().rstrip()):]
        self.assertRegex(after_pause, r"^Press any key to continue[ .]*\s*"
                         r"STATUS=0 MODES=icanon,echo,\n")
        self.assertEqual(self.dir.read("uclass.dat"), placed_line(ANN, b"11B"))

    def test_an_error_waits_only_on_a_console_of_its_own(self):
        # A Windows program alone on its console (as Explorer starts it) would
        # lose its window, and the message with it: it waits for a key. From
        # a command interpreter, or on a POSIX terminal, it ends at once.
        # Alone with its answers from a file, it has no key to wait for.
        self.dir.write("answers", b"")
        from_a_file = shlex.join(self.dir.command("placement"))
        ways = {"alone": self.dir.command("placement"),
                "answers from a file": [
                    "sh", "-c",
                    f"{from_a_file} < {shlex.quote(self.dir.file('answers'))}"]}
        if UNDER_WINE:
            ways["from cmd"] = self.dir.command_redirected("placement", "")
        for way, command in ways.items():
            with self.subTest(way):
                self.own_server(self.server + "+")
                self.start("placement", command)  # no class.dat here
                waits = UNDER_WINE and way == "alone"
                # Alone on its console it was started in its own folder.
                self.wait_for("error in class.dat - " + (
                    self.NO_LIST_ALONE if waits else self.NO_LIST))
                if waits:
                    self.wait_for(PAUSE_PROMPT.decode())
                    time.sleep(1)
                    self.assertNotIn("STATUS=", self.screen())
                    self.tmux("send-keys", "-t", self.session, "x")
                self.wait_for("STATUS=1")
                if not waits:
                    self.assertNotIn(PAUSE_PROMPT.decode().rstrip(" ."),
                                     self.screen())

    NO_LIST = ("placement: there is no class.dat in this folder: start"
               " placement in the folder that holds it")
    NO_LIST_ALONE = ("placement: there is no class.dat in this folder: put"
                     " class.dat in the folder that holds placement,")

    def test_a_failure_ends_its_line_before_the_shell_goes_on(self):
        # From dash, which repairs nothing: with both streams on the
        # terminal the cause ends the message's line; with standard error
        # in a file, the run ends the line itself. Either way the shell's
        # next words start a line of their own.
        placement = self.shell_command()
        ways = {"both on the terminal": (placement, "error in class.dat - "
                                         + self.NO_LIST),
                "standard error in a file": (placement + " 2>errors.txt",
                                             "error in class.dat")}
        for way, (command, line) in ways.items():
            with self.subTest(way):
                self.own_server(self.server + "+")
                # Answers from a file: a program alone on a console of its
                # own would wait for a key after the failure.
                self.dir.write("answers", b"")
                self.new_session("dash -c " + shlex.quote(
                    f"{command} <answers; echo AFTER$?; sleep 60"))
                self.wait_for("AFTER1")
                self.assertIn(line + "\nAFTER1", self.screen())
        self.assertEqual(self.dir.read("errors.txt"),
                         PROGRAMS["placement"].told(self.NO_LIST[11:].encode()))

    def test_a_failure_fits_a_terminal_of_80_columns(self):
        # Each cause is broken at a word onto indented lines, none as wide
        # as the terminal, so that the terminal splits no word: the screen
        # joined where it wrapped shows no longer line.
        cases = {
            "no list": ("placement", "", b"", [
                "error in class.dat - " + self.NO_LIST]),
            "a list emptied by the shell": (
                "placement", " >uclass.dat", b"the list before\r\n", [
                    "error in uclass.dat - placement: standard output is"
                    " uclass.dat: send it to the screen or to another file,"
                    " then start placement again",
                    "placement: the shell emptied uclass.dat before placement"
                    " started; uclass.bak holds the list as it was before the"
                    " last run of placement: copy uclass.bak to uclass.dat to"
                    " have it back"]),
        }
        for what, (program, redirection, copy, lines) in cases.items():
            # wine cannot tell which file a Linux shell's redirection is.
            if UNDER_WINE and redirection:
                continue
            with self.subTest(what):
                self.own_server(f"{self.server}+{len(redirection)}")
                self.dir = self.new_dir()
                if copy:
                    self.dir.write("class.dat", ANN + b"\r\n")
                    self.dir.write("uclass.bak", copy)
                self.dir.write("answers", b"")
                self.new_session("dash -c " + shlex.quote(
                    f"{self.shell_command(program)}{redirection} <answers;"
                    " echo AFTER$?; sleep 60"), columns=80)
                self.wait_for("AFTER1")
                screen = self.screen(joined=True)
                for line in screen.splitlines():
                    self.assertLess(len(line), 80, screen)
                told = screen.replace("\n  ", " ")
                for line in lines:
                    self.assertIn(line + "\n", told)
                self.assertGreater(screen.count("\n  "), len(lines) - 1)

    def test_clubroll_on_a_terminal(self):
        self.dir.write("uclass.dat", ANN + b"\r\n")
        self.start("clubroll")
        self.wait_for("(Y/N)  ")
        self.tmux("send-keys", "-t", self.session, "y", "Enter")
        self.wait_for("secretary ")
        self.tmux("send-keys", "-t", self.session, "secretary", "Enter")
        self.wait_for("dd-mm-yy ")
        self.tmux("send-keys", "-t", self.session, "01-02-09", "Enter")
        self.wait_for(PAUSE_PROMPT.decode())
        self.tmux("send-keys", "-t", self.session, "Space")
        self.wait_for("STATUS=0")
        self.assertIn("     1 created in library.dat", self.screen())
        self.assertEqual(self.dir.read("library.dat"),
                         ANN + b"SECRETARY 01-02-09\r\n")


@unittest.skipUnless(shutil.which("tmux") and shutil.which("dash"),
                     "needs tmux and dash")
@unittest.skipIf(RUNNER, "the pause there is the command interpreter's")
class AtThePauseFromDash(TmuxCase):
    """placement run from an interactive dash, which, unlike bash, leaves
    the terminal as the program left it."""

    def start_dash(self):
        # A server of its own for each start, so that a case can start again.
        self.own_server(self.server + "+")
        self.dir = self.new_dir()
        self.dir.write("class.dat", ANN + b"\r\n")
        # exec: the pane's own process is then dash, whatever shell tmux
        # starts the command with (the user's own, which may not exec a
        # last command by itself).
        self.new_session(f"exec env PS1='{DASH_PROMPT}' ENV= dash -i")
        self.wait_for(DASH_PROMPT)

    def type_line(self, line):
        self.tmux("send-keys", "-t", self.session, "-l", line)
        self.tmux("send-keys", "-t", self.session, "Enter")

    def prompts(self):
        return self.screen().count(DASH_PROMPT.rstrip())

    def wait_for_prompt(self, count, timeout=10):
        deadline = time.monotonic() + timeout
        while self.prompts() < count:
            if time.monotonic() > deadline:
                self.fail(f"waited for prompt {count}:\n{self.screen()}")
            time.sleep(0.05)

    def start_placement(self, before=""):
        """Starts placement from dash, after the shell command `before`."""
        self.start_dash()
        command = self.shell_command()
        self.type_line(before + command)
        self.wait_for("(3char) ")

    def run_to_the_pause(self, before=""):
        self.start_placement(before)
        self.type_line("11B")
        self.wait_for(PAUSE_PROMPT.decode())

    def assert_ended(self, prompts=2, status=0):
        """Waits for the shell's prompt number `prompts`, and checks the
        program's status and the terminal's line mode and echo."""
        self.wait_for_prompt(prompts)
        self.type_line(REPORT)
        self.wait_for(f"STATUS={status} MODES=icanon,echo,")

    def still_at_the_pause(self):
        time.sleep(0.5)
        return self.prompts() == 1

    def test_the_line_ends_after_the_key(self):
        # While the pause waits, the cursor stands behind its prompt; the
        # key then ends that line.
        self.run_to_the_pause()
        shown = PAUSE_PROMPT.decode()
        cursor = self.tmux("display-message", "-p", "-t", self.session,
                           "#{cursor_x} #{cursor_y}").split()
        row = self.screen().splitlines().index(shown.rstrip())
        self.assertEqual([int(n) for n in cursor], [len(shown), row])
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for_prompt(2)
        self.assertEqual(self.screen().splitlines()[row + 1], DASH_PROMPT.rstrip())

    def test_a_key_typed_ahead(self):
        # A single key typed before the pause ends it at once; a whole line
        # typed ahead never reaches the shell.
        for way, ahead in (("a key", "q"), ("a line", "echo AHEAD$((6*7))\n")):
            with self.subTest(way):
                self.start_placement()
                self.tmux("send-keys", "-t", self.session, "-l",
                          "11B\n" + ahead)
                self.assert_ended()
                self.assertNotIn("AHEAD42", self.screen())
                self.assertEqual(self.dir.read("uclass.dat"),
                                 placed_line(ANN, b"11B"))

    def send_a_key_in_pieces(self):
        """The escape sequence of an arrow key, in three pieces, each in a
        read of its own."""
        self.tmux("send-keys", "-t", self.session, "Escape")
        for piece in ("[", "A"):
            time.sleep(0.03)
            self.tmux("send-keys", "-t", self.session, "-l", piece)

    def assert_nothing_reached_the_shell(self):
        self.type_line("read line; echo GOT=[$line]")
        self.type_line("typed")
        self.wait_for("GOT=[typed]")

    def test_a_key_that_comes_in_pieces(self):
        # Each piece after the first is thrown away too, the last as well:
        # none of it reaches the shell.
        self.run_to_the_pause()
        self.send_a_key_in_pieces()
        self.wait_for_prompt(2)
        self.assert_nothing_reached_the_shell()

    def start_placement_non_blocking(self):
        """Starts placement with its terminal made non-blocking; the shell
        then shows the program's CPU time and its status."""
        self.start_dash()
        wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               "nonblocking.py")
        command = shlex.join([sys.executable, wrapper,
                              *self.dir.command("placement")])
        self.type_line(f"{command}; echo STATUS=$?")
        self.wait_for("(3char) ")

    def cpu_time(self):
        found = re.search(r"CPU=(\d+\.\d+)", self.screen())
        self.assertTrue(found, self.screen())
        return float(found[1])

    def test_a_non_blocking_terminal(self):
        # Someone made the terminal non-blocking: the run waits for each
        # answer and for the key without spinning (a second of waiting
        # costs far less than a third of a second of CPU), and the rest of a
        # key that comes in pieces is waited for and thrown away as on any
        # terminal.
        self.start_placement_non_blocking()
        time.sleep(1)
        self.type_line("11B")
        self.wait_for(PAUSE_PROMPT.decode())
        time.sleep(0.5)
        self.send_a_key_in_pieces()
        self.wait_for("STATUS=0")
        self.assertLess(self.cpu_time(), 0.3)
        self.assert_nothing_reached_the_shell()
        self.assertEqual(self.dir.read("uclass.dat"), placed_line(ANN, b"11B"))

    def test_an_interrupt_ignored_by_the_shell_stays_ignored(self):
        self.run_to_the_pause(before="trap '' INT; ")
        self.tmux("send-keys", "-t", self.session, "C-c")
        self.assertTrue(self.still_at_the_pause(), self.screen())
        self.tmux("send-keys", "-t", self.session, "q")
        self.assert_ended()

    # The shell's words that start the program under strace, as the
    # harness's traced() does (the leak checker of a sanitized build cannot
    # work under a tracer).
    TRACER = "ASAN_OPTIONS=detect_leaks=0 strace -o {log} -e trace={calls} "

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_terminal_that_cannot_switch_to_single_keys(self):
        # Every terminal call after the first (which tells that this is a
        # terminal) fails: the pause still waits, for a whole line.
        self.run_to_the_pause(before=self.TRACER.format(
            log=os.devnull, calls="ioctl") +
            "-e inject=ioctl:error=EIO:when=2+ ")
        self.tmux("send-keys", "-t", self.session, "q")
        self.assertTrue(self.still_at_the_pause(), self.screen())
        self.tmux("send-keys", "-t", self.session, "Enter")
        self.assert_ended()


    def calls_at_the_pause(self, calls):
        """The numbered calls (`calls`: strace's trace=) of a run that a key
        ends at the pause: the line of each, in order, numbered from 1 as
        strace's injections count them."""
        log = self.new_dir().file("strace.log")
        self.run_to_the_pause(before=self.TRACER.format(log=log, calls=calls))
        self.tmux("send-keys", "-t", self.session, "q")
        self.assert_ended()
        with open(log) as f:
            return {n: line for n, line in enumerate(
                (line for line in f if "(" in line), start=1)}

    def settings(self):
        """The numbers of the calls that set the terminal's modes."""
        calls = self.calls_at_the_pause("ioctl")
        sets = [n for n, line in calls.items() if "TCSETS" in line]
        self.assertEqual(len(sets), 2, calls)  # single keys, then back
        return sets

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_terminal_whose_modes_cannot_be_set(self):
        # The modes can be read but not changed for single keys: the pause
        # waits, as in line mode, for a whole line.
        single_keys = self.settings()[0]
        self.run_to_the_pause(before=self.TRACER.format(
            log=os.devnull, calls="ioctl") +
            f"-e inject=ioctl:error=EIO:when={single_keys} ")
        self.tmux("send-keys", "-t", self.session, "q")
        self.assertTrue(self.still_at_the_pause(), self.screen())
        self.tmux("send-keys", "-t", self.session, "Enter")
        self.assert_ended()

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_terminal_whose_modes_cannot_be_set_back(self):
        # The terminal takes single keys, then refuses every setting: the
        # pause ends with its key all the same, and the terminal stays as
        # the failure left it.
        back = self.settings()[1]
        self.run_to_the_pause(before=self.TRACER.format(
            log=os.devnull, calls="ioctl") +
            f"-e inject=ioctl:error=EIO:when={back}+ ")
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for_prompt(2)
        self.type_line(REPORT)
        self.wait_for("STATUS=0 MODES=-icanon,-echo,")

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_terminal_that_hangs_up_after_the_key(self):
        # After the key every read fails, while the terminal says that
        # input is there, as a terminal that hung up does: the rest of the
        # key is not waited for, and the pause ends.
        calls = self.calls_at_the_pause("read")
        key = next(n for n, line in calls.items()
                   if line.startswith('read(0, "q", 1)'))
        self.run_to_the_pause(before=self.TRACER.format(
            log=os.devnull, calls="read,poll") +
            f"-e inject=read:error=EIO:when={key + 1}+ "
            "-e inject=poll:retval=1 ")
        self.tmux("send-keys", "-t", self.session, "q")
        self.assert_ended()

    def program_pid(self):
        shell = self.tmux("display-message", "-p", "-t", self.session,
                          "#{pane_pid}").strip()
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            return int(f.read().split()[0])

    def test_a_signal_at_the_pause_restores_the_terminal(self):
        # The keys that send a signal, and each signal that ends a program
        # sent with kill: the faults, STKFLT and the real-time ones too.
        ways = {"Ctrl+C": (None, 130), "Ctrl+\\": (None, 131)}
        for number in ENDING_SIGNALS:
            ways[f"signal {int(number)}"] = (number, 128 + number)
        for way, (number, status) in ways.items():
            with self.subTest(way):
                self.run_to_the_pause()
                if number is None:
                    self.tmux("send-keys", "-t", self.session,
                              "C-c" if way == "Ctrl+C" else "C-\\")
                else:
                    os.kill(self.program_pid(), number)
                self.wait_for_prompt(2)
                self.type_line(REPORT)
                self.wait_for(f"STATUS={status} MODES=icanon,echo,")

    def test_ctrl_z_and_fg_at_the_pause(self):
        # Stopped, twice: each time the shell has its terminal back (echo,
        # whole lines), and after each fg one key still ends the pause.
        self.run_to_the_pause()
        for stop in (1, 2):
            self.tmux("send-keys", "-t", self.session, "C-z")
            self.wait_for_prompt(2 * stop)
            self.type_line(REPORT)
            self.wait_for_prompt(2 * stop + 1)
            self.assertEqual(self.screen().count("MODES=icanon,echo,"), stop)
            self.type_line("fg")
            time.sleep(0.5)
        # One key, without Enter, ends the pause, and is not echoed.
        self.tmux("send-keys", "-t", self.session, "q")
        self.assert_ended(prompts=6)
        # After the last fg the shell names the job (its path may hold any
        # letter); the key would show after that line.
        after_fg = self.screen().split("fg\n")[2].split(DASH_PROMPT)[0]
        self.assertNotIn("q", after_fg.partition("\n")[2])
        self.assertEqual(self.dir.read("uclass.dat"), placed_line(ANN, b"11B"))

    def test_the_rest_of_a_key_or_a_paste_never_reaches_the_shell(self):
        for way in ("Up arrow", "F5", "pasted line"):
            with self.subTest(way):
                self.run_to_the_pause()
                if way == "pasted line":
                    self.tmux("set-buffer", "xecho PASTED$((6*7))\n")
                    self.tmux("paste-buffer", "-t", self.session)
                else:
                    self.tmux("send-keys", "-t", self.session,
                              "Up" if way == "Up arrow" else "F5")
                self.wait_for_prompt(2)
                self.type_line("read line; echo GOT=[$line]")
                self.type_line("typed")
                self.wait_for("GOT=[typed]")
                self.assertNotIn("PASTED42", self.screen())


    def test_ctrl_d_in_line_mode_ends_the_input(self):
        # Nothing read in line mode is Ctrl+D: the answer is empty, and the
        # pause, whose input has ended, returns at once.
        self.start_placement()
        self.tmux("send-keys", "-t", self.session, "C-d")
        self.assert_ended()
        self.assertEqual(self.dir.read("uclass.dat"), placed_line(ANN, b""))

    def test_what_is_left_after_the_last_answer_ends_the_pause(self):
        # Out of line mode, one read takes all that was typed: an Enter
        # after the last answer is the pause's key, and a byte 26 there has
        # ended the input, so that the pause returns at once. Neither waits
        # for another key.
        for way, rest in (("Enter", "0a"), ("byte 26", "1a")):
            with self.subTest(way):
                self.start_dash()
                command = self.shell_command()
                self.type_line(f"stty -icanon -isig min 1 time 0; {command}; "
                               f"echo STATUS=$?; stty sane")
                self.wait_for("(3char) ")
                self.tmux("send-keys", "-t", self.session, "-H",
                          "31", "31", "42", "0a", rest)
                self.wait_for("STATUS=0")
                self.assertEqual(self.dir.read("uclass.dat"),
                                 placed_line(ANN, b"11B"))

    def answer_with_a_key_behind(self, before=""):
        """Runs placement out of line mode (after the shell command
        `before`), its answer typed with a key behind it in one piece, so
        that the key is read with the answer."""
        self.start_dash()
        command = self.shell_command()
        self.type_line(f"stty -icanon -isig min 1 time 0; {before}{command}; "
                       f"echo STATUS=$?; stty sane")
        self.wait_for("(3char) ")
        self.tmux("send-keys", "-t", self.session, "-l", "11B\nq")

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_what_is_typed_after_a_key_read_ahead_never_reaches_the_shell(self):
        # The key came with the last answer; a line typed while the pause
        # takes it is thrown away with the rest of the typed-ahead input.
        # The throwing away is held back by the tracer, so that the line is
        # surely typed before it.
        log = self.new_dir().file("strace.log")
        self.answer_with_a_key_behind(
            self.TRACER.format(log=log, calls="ioctl"))
        self.wait_for("STATUS=0")
        with open(log) as f:
            calls = [line for line in f if "(" in line]
        # The first throwing away of the input; past the last call (no delay)
        # if there is none.
        flush = next((n for n, line in enumerate(calls, start=1)
                      if "TCFLSH" in line), len(calls) + 1)
        self.answer_with_a_key_behind(
            self.TRACER.format(log=os.devnull, calls="ioctl") +
            f"-e inject=ioctl:delay_enter=1500000:when={flush} ")
        self.wait_for(PAUSE_PROMPT.decode())
        self.type_line("echo TYPED$((6*7))")
        self.wait_for("STATUS=0")
        self.type_line("echo AFTER$((6*7))")
        self.wait_for("AFTER42")
        self.assertNotIn("TYPED42", self.screen())

    def start_in_modes(self, modes, many):
        """Starts placement on `many` students from dash, on a terminal
        that `stty modes` left so; the shell keeps the modes before and
        after the run, and then reports."""
        self.start_dash()
        self.dir.write("class.dat",
                       b"".join(line + b"\r\n" for line in students(many)))
        command = self.shell_command()
        self.type_line(f"stty {modes}; stty -g >before; {command}; "
                       f"{REPORT}; stty -g >after; stty sane")

    def test_enter_ends_each_answer_whatever_modes_the_caller_left(self):
        # Enter sends CR, which the programs drop: under -icrnl or raw no
        # answer would end, and under igncr the terminal drops it itself.
        # The run makes Enter end the line, and puts the modes back.
        many = 5
        for modes in ("-icrnl", "igncr", "raw", "-echo -icrnl"):
            with self.subTest(modes):
                self.start_in_modes(modes, many)
                for asked in range(1, many + 1):
                    self.wait_for("(3char)", times=asked)
                    self.tmux("send-keys", "-t", self.session, "-l", "11B")
                    self.tmux("send-keys", "-t", self.session, "Enter")
                self.wait_for(PAUSE_PROMPT.decode())
                self.tmux("send-keys", "-t", self.session, "q")
                self.wait_for("STATUS=0")
                self.wait_for_prompt(2)
                self.assertEqual(self.dir.read("uclass.dat"),
                                 b"".join(placed_line(line, b"11B")
                                          for line in students(many)))
                self.assertEqual(self.dir.read("after"),
                                 self.dir.read("before"))
                self.assertEqual(
                    "-echo" in modes,
                    "11B" not in self.screen().split("(3char)")[1])

    def test_a_signal_or_a_stop_in_the_dialogue_puts_the_modes_back(self):
        # dash goes on with the rest of the line when the program ends or
        # stops: the modes after it are those the signal or the stop left.
        for way, status in (("SIGTERM", 143), ("Ctrl+Z", 148)):
            with self.subTest(way):
                self.start_in_modes("-icrnl", 2)
                self.wait_for("(3char) ")
                if way == "SIGTERM":
                    os.kill(self.program_pid(), signal.SIGTERM)
                else:
                    self.tmux("send-keys", "-t", self.session, "C-z")
                self.wait_for(f"STATUS={status}")
                self.wait_for_prompt(2)
                self.assertEqual(self.dir.read("after"),
                                 self.dir.read("before"))
                if way == "SIGTERM":
                    continue
                # After fg (the shell's stty sane meanwhile), Enter ends the
                # answers again, and the caller's modes come back at the end;
                # a line feed ends the shell's line there.
                self.type_line("fg")
                for asked in (1, 2):
                    self.wait_for("(3char)", times=asked)
                    self.tmux("send-keys", "-t", self.session, "-l", "11B")
                    self.tmux("send-keys", "-t", self.session, "Enter")
                self.wait_for(PAUSE_PROMPT.decode())
                self.tmux("send-keys", "-t", self.session, "q")
                self.wait_for_prompt(3)
                self.tmux("send-keys", "-t", self.session, "-l",
                          "stty -g >ended\n")
                self.wait_for_prompt(4)
                self.assertEqual(self.dir.read("ended"),
                                 self.dir.read("before"))
                self.assertEqual(self.dir.read("uclass.dat"),
                                 b"".join(placed_line(line, b"11B")
                                          for line in students(2)))

    def test_ctrl_c_at_a_question_tells_where_the_last_list_is_kept(self):
        # A whole run's list is there; Ctrl+C at the question of the next
        # run, which copied it: its words stand on a line of their own,
        # after the terminal's ^C, and the shell's prompt on the next.
        self.start_placement()
        self.type_line("11B")
        self.wait_for(PAUSE_PROMPT.decode())
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for_prompt(2)
        self.type_line(self.shell_command())
        self.wait_for("(3char) ", times=2)
        self.tmux("send-keys", "-t", self.session, "C-c")
        self.wait_for_prompt(3)
        # (dash ends a line of its own after a Ctrl+C.)
        self.assertRegex(self.screen(), re.escape(
            "(3char) ^C\nplacement: uclass.bak holds uclass.dat as it was"
            " before this run: copy uclass.bak to uclass.dat to have it"
            " back\n")
            + r"\n?" + re.escape(DASH_PROMPT.rstrip()))
        self.assertEqual(self.dir.read("uclass.bak"), placed_line(ANN, b"11B"))
        self.assertEqual(self.dir.read("uclass.dat"), b"")

    def test_ctrl_z_and_fg_in_the_dialogue_leave_the_run_as_it_was(self):
        # On a terminal in its usual modes, where the run changes nothing:
        # Ctrl+Z stops the run between two answers (dash goes on with the
        # rest of its line, so the stop shows as status 148), fg gives it
        # back, and it goes on from the answer it was asking for.
        self.start_in_modes("sane", 2)
        self.wait_for("(3char)")
        self.type_line("11B")
        self.wait_for("(3char)", times=2)
        self.tmux("send-keys", "-t", self.session, "C-z")
        self.wait_for("STATUS=148")
        self.wait_for_prompt(2)
        self.type_line("fg")
        self.type_line("11C")
        self.wait_for(PAUSE_PROMPT.decode())
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for_prompt(3)
        self.assertEqual(self.screen().count("Update class for student"), 2)
        self.assertEqual(self.dir.read("uclass.dat"),
                         placed_line(students(2)[0], b"11B") +
                         placed_line(students(2)[1], b"11C"))

    def test_a_terminal_left_without_line_mode_or_minimum(self):
        # A caller left the terminal giving nothing at once while no key has
        # come: the run waits for each answer and for the key at the pause,
        # and leaves the terminal's settings as they were. The whole line is
        # typed at once, as dash itself would take the next read's nothing
        # as its end.
        self.start_dash()
        command = self.shell_command()
        self.type_line(f"stty -icanon min 0 time 0; {command}; {REPORT}; "
                       "stty sane")
        ended = re.compile(r"STATUS=\d")
        self.wait_for("(3char) ")
        time.sleep(0.5)
        self.assertNotRegex(self.screen(), ended)
        self.tmux("send-keys", "-t", self.session, "-l", "11B\n")
        self.wait_for(PAUSE_PROMPT.decode())
        time.sleep(0.5)
        self.assertNotRegex(self.screen(), ended)
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for("STATUS=0 MODES=-icanon,echo,")
        self.assertEqual(self.dir.read("uclass.dat"), placed_line(ANN, b"11B"))


    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    @unittest.skipIf(SANITIZED, "a sanitizer's checks need descriptors of "
                     "their own, which the limit takes away")
    def test_a_refused_line_mode_and_a_hang_up_that_cannot_be_asked(self):
        # A terminal left without line mode or minimum that refuses the
        # answers' line mode (strace fails that setting), so that a read
        # gives nothing while no key has come; then the open-file limit is
        # lowered to nothing under the run, so that the look for a hang-up
        # fails. A read of nothing is then taken for the end, as at a
        # hang-up: the second student gets an empty answer, and the run is
        # no failure of the console.
        def run(strace_options):
            self.start_dash()
            self.dir.write("class.dat", ANN + b"\r\n" + BOB + b"\r\n")
            self.type_line("stty -icanon min 0 time 0; ASAN_OPTIONS=detect_"
                           f"leaks=0 strace -o log {strace_options} "
                           f"{self.shell_command()}; {REPORT}; stty sane")
            self.wait_for("(3char) ")

        run("-e trace=ioctl")
        self.tmux("send-keys", "-t", self.session, "-l", "11B\n")
        self.wait_for("(3char) ", times=2)
        self.tmux("send-keys", "-t", self.session, "-l", "11C\n")
        self.wait_for(PAUSE_PROMPT.decode())
        self.tmux("send-keys", "-t", self.session, "q")
        self.wait_for("STATUS=0")
        with open(self.dir.file("log")) as f:
            calls = [line for line in f if line.startswith("ioctl(")]
        line_mode = next(n for n, line in enumerate(calls, 1)
                         if "TCSETS" in line)
        run(f"-e trace=ioctl -e inject=ioctl:error=EIO:when={line_mode}")
        with open(f"/proc/{self.program_pid()}/task/{self.program_pid()}/"
                  "children") as f:
            program = int(f.read().split()[0])
        resource.prlimit(program, resource.RLIMIT_NOFILE, (0, 0))
        self.tmux("send-keys", "-t", self.session, "-l", "11B\n")
        self.wait_for("STATUS=0 MODES=-icanon,echo,")
        self.assertEqual(self.dir.read("uclass.dat"),
                         placed_line(ANN, b"11B") + placed_line(BOB, b""))

@unittest.skipIf(UNDER_WINE, "a terminal of Linux")
class TerminalThatCannotBeRead(Case):
    def test_a_terminal_open_for_writing_only_changes_no_file(self):
        # Standard input is a terminal open for writing only: no answer can
        # ever come from it, which is known before any file is opened.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                self.dir = self.new_dir()
                self.dir.write(p.input, p.data)
                master, slave = os.openpty()
                self.addCleanup(os.close, master)
                write_only = os.open(os.ttyname(slave), os.O_WRONLY)
                os.close(slave)
                try:
                    done = self.dir.run(program, write_only, timeout=10)
                finally:
                    os.close(write_only)
                self.assertRun(done, b"error in standard input", 1)
                self.assertFalse(self.dir.exists(p.output))


class ConsoleThatCannotBeRead(Case):
    """A standard input that can never give an answer is known before any
    file is opened: an existing output keeps every byte, a missing one is
    not made. Only the end of the input gives empty answers."""

    def test_a_console_that_can_never_answer_changes_no_file(self):
        ways = {"closed": lambda: os.close(0),
                "a directory": lambda: os.dup2(open_directory(), 0),
                "open for writing only":
                    lambda: os.dup2(open_write_only(), 0)}
        for program, p in PROGRAMS.items():
            for how, make_stdin in ways.items():
                for existing in (True, False):
                    with self.subTest(program=program, how=how,
                                      existing=existing):
                        self.dir = self.new_dir()
                        self.dir.write(p.input, p.data)
                        if existing:
                            self.dir.write(p.output, EARLIER)
                        result = self.dir.run(program, subprocess.DEVNULL,
                                              preexec_fn=make_stdin)
                        self.assertRun(result, CONSOLE_ERROR, 1)
                        self.assertEqual(self.dir.read(p.input),
                                         p.data)
                        if existing:
                            self.assertEqual(self.dir.read(p.output),
                                             EARLIER)
                        else:
                            self.assertFalse(self.dir.exists(p.output))


class ConsoleThatCannotBeWritten(Case):
    # A list longer than one read block, so that a data file left on a
    # console descriptor would take the dialogue.
    MANY = 3000
    LINES = [record(b"%04d" % i, b"Student", b"F", b"10A")
             for i in range(MANY)]

    def test_the_run_goes_on_and_ends_with_status_1(self):
        many, lines = self.MANY, self.LINES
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
                                 b"".join(placed_line(l, b"11B") for l in lines))
                self.dir.write("answers", b"y\nm\n1\n" * many)
                with open("/dev/full", "wb") as stdout, \
                        open(self.dir.file("answers"), "rb") as stdin:
                    result = self.dir.run("clubroll", stdin, stdout=stdout)
                self.assertEqual(result.status, 1)
                self.assertEqual(len(self.dir.read("library.dat")), many * 48)

    @unittest.skipIf(RUNNER, "the limit would bind the emulator, not the "
                     "program")
    def test_a_log_that_reaches_its_limit_is_not_cut_back(self):
        # placement >> run.log under a file-size limit: the console's write
        # fails part way, and the log keeps what it held and what reached
        # it. Only a data file is taken back to its whole lines.
        many, lines = self.MANY, self.LINES
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        earlier = b"an earlier run's log\n" * 100
        self.dir.write("run.log", earlier)
        limit = len(earlier) + 200000  # above uclass.dat, below the dialogue

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        with open(self.dir.file("run.log"), "ab") as log:
            result = self.dir.run("placement", b"11B\n" * many, stdout=log,
                                  preexec_fn=limited)
        self.assertEqual(result.status, 1)
        shown = self.dir.read("run.log")
        self.assertTrue(shown.startswith(earlier + b"Update class for student "),
                        shown[:len(earlier) + 20])
        self.assertEqual(len(shown), limit)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(placed_line(line, b"11B") for line in lines))


@unittest.skipIf(RUNNER, "the signal is the program's own, not the emulator's")
class ReaderThatLeaves(Case):
    def test_the_files_come_out_whole_and_the_status_is_1(self):
        many = 3000
        lines = students(many)
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        self.dir.write("answers", b"11B\n" * many)
        with open(self.dir.file("answers"), "rb") as answers:
            process = self.dir.start("placement", stdin=answers)
        self.assertEqual(len(process.stdout.read(100)), 100)
        process.stdout.close()
        self.assertEqual(process.wait(20), 1)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"".join(placed_line(l, b"11B") for l in lines))


@unittest.skipIf(UNDER_WINE, "a Linux descriptor's flags")
class NonBlockingConsole(Case):
    def answer_slowly(self, program, before=()):
        """Runs `program` (after the command `before`, a tracer say) with
        its answers coming a line at a time through a non-blocking pipe;
        returns its status and what it showed. The pipe's end is kept here
        until the run is over: the flag that it shares with the program's
        standard input must still be set then."""
        p = PROGRAMS[program]
        self.dir = self.new_dir()
        self.dir.write(p.input, p.data)
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        process = self.dir.start(
            program, stdin=read_end,
            command=[*before, *self.dir.command(program)], env=UNTRACED_LEAKS)
        self.addCleanup(os.close, read_end)
        try:
            for line in p.answers.splitlines(keepends=True) + [b"x"]:
                time.sleep(0.1)
                os.write(write_end, line)
        except BrokenPipeError:
            pass  # the run ended before its answers; its status tells why
        os.close(write_end)
        shown = process.stdout.read()
        process.stdout.close()
        status = process.wait(20)
        self.assertFalse(os.get_blocking(read_end),
                         "the console's flags were changed")
        return status, shown

    def test_answers_that_come_slowly_through_a_non_blocking_pipe(self):
        # ... and its flags are left as they are.
        for program, p in PROGRAMS.items():
            with self.subTest(program=program):
                status, shown = self.answer_slowly(program)
                self.assertEqual(status, 0)
                self.assertTrue(shown.endswith(PAUSE))
                self.assertEqual(self.dir.read(p.output), p.written)

    @unittest.skipIf(RUNNER, "traces the program's own calls")
    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_wait_that_a_signal_interrupts_goes_on(self):
        # The first wait for an answer ends by a signal, before the answer
        # is there: the wait is made again, and the run is not taken as
        # one whose console cannot be read.
        p = PROGRAMS["placement"]
        status, shown = self.answer_slowly(
            "placement", ["strace", "-o", os.devnull, "-e", "trace=poll",
                          "-e", "inject=poll:error=EINTR:when=1"])
        self.assertEqual(status, 0)
        self.assertTrue(shown.endswith(PAUSE))
        self.assertEqual(self.dir.read(p.output), p.written)

    def test_a_non_blocking_output_with_a_slow_reader(self):
        many = 3000  # far more dialogue than a pipe holds
        lines = students(many)
        self.dir.write("class.dat", b"\r\n".join(lines) + b"\r\n")
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        process = self.dir.start("placement", stdout=write_end)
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
                         b"".join(placed_line(l, b"11B") for l in lines))


@unittest.skipUnless(UNDER_WINE, "the command interpreter of Windows")
class PlantedInterpreter(Case):
    """A cmd.exe, or a pause program or script, planted in the working
    folder and beside the program never runs at the pause, whatever COMSPEC
    and PATH say: the pause is the system's own command interpreter's, and
    it waits for its key."""

    INTERPRETER = "C:\\windows\\system32\\cmd.exe"
    PLANTED_PROGRAMS = ("cmd.exe", "pause.exe")
    PLANTED_SCRIPTS = ("pause.bat", "pause.cmd")
    TRACE = "planted-program-ran.txt"
    # Under load wine now and then fails to start a process: the pause's
    # interpreter then does not start, and the next one pauses, or the
    # program's own pause (see DEVELOPING.md). A run that shows that is
    # made again, three at the most.
    ATTEMPTS = 3

    def start_interpreter(self, p, line):
        """Starts `line` in the command interpreter, in the scratch folder,
        as program `p`'s run; it is killed at the case's end."""
        run = self.dir.start(p.name, command=[
            *RUNNER, self.INTERPRETER, "/c", line])
        self.addCleanup(run.kill)
        return run

    def plant(self, scratch):
        os.mkdir(scratch.file("ab"))
        for name in self.PLANTED_PROGRAMS:
            shutil.copy(os.environ["E2E_PLANTED"], scratch.file(name))
            shutil.copy(os.environ["E2E_PLANTED"],
                        os.path.join(scratch.file("ab"), name))
        for name in self.PLANTED_SCRIPTS:
            scratch.write(name, b"@echo " + name.encode() + b" >> " +
                          self.TRACE.encode() + b"\r\n")

    def test_no_planted_program_runs_and_the_pause_waits(self):
        # A COMSPEC that is not a full path is never searched for: one of a
        # folder below the working one, the working one itself, or the
        # current folder of the working drive.
        # A full one that cannot be started (no program there, a drive's
        # root or a share's alone) leaves the pause to the system's own.
        settings = {"COMSPEC unset": "set COMSPEC=",
                    "COMSPEC a full path to no program":
                        "set COMSPEC=C:\\nowhere\\cmd.exe",
                    "COMSPEC a drive's root alone": "set COMSPEC=C:\\",
                    "COMSPEC a share's root alone": "set COMSPEC=\\\\",
                    "COMSPEC rooted on the working drive":
                        "set COMSPEC={rooted}",
                    "COMSPEC a bare name": "set COMSPEC=cmd.exe",
                    "COMSPEC in a folder below": "set COMSPEC=ab\\cmd.exe",
                    "COMSPEC in the working folder":
                        "set COMSPEC=.\\cmd.exe",
                    "COMSPEC on the drive's folder": "set COMSPEC=Z:cmd.exe",
                    "PATH led by the folders": "set COMSPEC=& set PATH=.;"
                    "{folder};%PATH%"}
        for p in PROGRAMS.values():
            for what, setting in settings.items():
                with self.subTest(program=p.name, setting=what):
                    for attempt in range(self.ATTEMPTS):
                        shown = self.pause_with(p, setting)
                        if not (shown.endswith(OWN_PAUSE)
                                and attempt + 1 < self.ATTEMPTS):
                            break
                    self.assertTrue(shown.endswith(PAUSE), shown[-80:])

    def pause_with(self, p, setting):
        """Runs program `p` to its pause with COMSPEC as `setting` makes
        it, folders planted; checks what no setting changes, and returns
        what was shown."""
        self.dir = self.new_dir()
        beside = self.new_dir()
        self.plant(self.dir)
        self.plant(beside)
        exe = beside.file(os.path.basename(p.path))
        shutil.copy(p.path, exe)
        self.dir.write(p.input, p.data)
        folder = windows_path(beside.path)
        rooted = windows_path(beside.file("cmd.exe"))[2:]
        line = (setting.format(folder=folder, rooted=rooted) + "& " +
                windows_path(exe))
        run = self.start_interpreter(p, line)
        run.stdin.write(p.answers)
        run.stdin.flush()
        with self.assertRaises(subprocess.TimeoutExpired):
            run.wait(2)  # the pause waits for its key
        run.stdin.write(b"x")
        run.stdin.close()
        shown = run.stdout.read()
        run.stdout.close()
        self.assertEqual(run.wait(30), 0)
        self.assertEqual(self.dir.read(p.output), p.written)
        for scratch in (self.dir, beside):
            self.assertFalse(scratch.exists(self.TRACE),
                             scratch.read(self.TRACE)
                             if scratch.exists(self.TRACE) else "")
        return shown

    def test_a_full_comspec_is_the_interpreter_of_the_pause(self):
        # The machine owner's own interpreter, named by a full path from a
        # drive's root or a share's, is the one that pauses.
        for p in PROGRAMS.values():
            for form in ("drive", "share"):
                with self.subTest(program=p.name, form=form):
                    for attempt in range(self.ATTEMPTS):
                        shown, full = self.pause_with_own(p, form)
                        if not (shown.endswith(PAUSE)
                                and attempt + 1 < self.ATTEMPTS):
                            break
                    self.assertFalse(shown.endswith(PAUSE), shown[-80:])
                    # Its command line as it was made, from its first byte.
                    self.assertEqual(self.dir.read(self.TRACE),
                                     b'"' + full.encode() + b'" /c pause\n')

    def pause_with_own(self, p, form):
        """Runs program `p` to its pause with COMSPEC the full path, of
        `form`, of an interpreter of the case's own; returns what was
        shown and that path."""
        self.dir = self.new_dir()
        own = self.new_dir()
        interpreter = own.file("interp.exe")
        shutil.copy(os.environ["E2E_PLANTED"], interpreter)
        self.dir.write(p.input, p.data)
        full = windows_path(interpreter)
        if form == "share":
            full = "\\\\?\\" + full
        line = f"set COMSPEC={full}& " + windows_path(p.path)
        run = self.start_interpreter(p, line)
        run.stdin.write(p.answers)
        run.stdin.close()
        shown = run.stdout.read()
        run.stdout.close()
        self.assertEqual(run.wait(30), 0)
        self.assertEqual(self.dir.read(p.output), p.written)
        return shown, full


if __name__ == "__main__":
    unittest.main()
