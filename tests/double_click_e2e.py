"""Double-click: the Windows programs as a clerk starts them from Explorer,
each alone in a console window of its own, which closes with it. wine
opens the window on a virtual display (Xvfb) of the suite's own, in a wine
prefix of its own, so that no other suite's console meets it; keys go to
the window through X (xdotool), and its text is read back from its screen
buffer (tests/console_window.cc). A case goes here when its promise is
about what the clerk sees in that window before it closes. A start takes
seconds: the cases are few, each a whole stumble."""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import (ANN, BOB, EARLIER, KEPT_FOR_THE_SUITE, PROGRAMS, RUNNER,
                     UNDER_WINE, Case, windows_path)

CONSOLE_WINDOW = os.environ.get("E2E_CONSOLE_WINDOW", "")
# The command interpreter's pause, as the window shows it.
PAUSE_SHOWN = "Press any key to continue..."
QUESTION_SHOWN = "Enter class given to student (3char)"


def why_no_window():
    """Why no console window can be had here; None when one can."""
    if not UNDER_WINE:
        return "needs the Windows programs under wine"
    if not os.path.isfile(CONSOLE_WINDOW):
        return "needs E2E_CONSOLE_WINDOW, the build's console_window.exe"
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        return "needs " + ", ".join(missing) + " (xvfb, xdotool)"
    return None


class Display:
    """A virtual display and a wine prefix of the suite's own; gone at
    close, wine's server and the display with them."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="e2e-window-")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.folder,
                                                            "prefix"),
                        WINEDEBUG="-all")
        self.server = None
        read_end, write_end = os.pipe()
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "1024x768x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            KEPT_FOR_THE_SUITE.add(self.server.pid)
            os.close(write_end)
            with os.fdopen(read_end) as told:
                number = told.readline().strip()
        except OSError as error:
            self.close()
            raise unittest.SkipTest(f"no display can start: {error}")
        if not number:
            self.close()
            raise unittest.SkipTest("no display can start: Xvfb ended")
        self.env["DISPLAY"] = ":" + number
        booted = subprocess.run([RUNNER[0], "wineboot", "-i"], env=self.env,
                                stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=240)
        if booted.returncode != 0:
            self.close()
            raise unittest.SkipTest("wine could not make a prefix: "
                                    + booted.stderr.decode(errors="replace"))

    def close(self):
        if "WINEPREFIX" in self.env and shutil.which("wineserver"):
            subprocess.run(["wineserver", "-k"], env=self.env,
                           capture_output=True)
            subprocess.run(["wineserver", "-w"], env=self.env,
                           capture_output=True, timeout=30)
        if self.server:
            self.server.terminate()
            self.server.wait(10)
            KEPT_FOR_THE_SUITE.discard(self.server.pid)
        shutil.rmtree(self.folder, ignore_errors=True)


@unittest.skipIf(why_no_window(), why_no_window())
class ConsoleWindowOfItsOwn(Case):
    """The program started as Explorer starts it: in its own folder, which
    holds the lists."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def wine(self, *arguments, **run):
        return subprocess.run([RUNNER[0], *arguments], env=self.display.env,
                              capture_output=True, **dict(dict(timeout=30),
                                                          **run))

    def double_click(self, program, folder=None):
        """Starts `program` as a double-click does, in the folder that holds
        it: a copy of it in the scratch folder; or, in `folder` (a small
        stick that it would fill), the built one. Returns the start, which
        ends with the program's status."""
        exe = program + ".exe"
        if folder is None:
            folder = self.dir.path
            shutil.copy(PROGRAMS[program].path, self.dir.file(exe))
        else:
            exe = windows_path(PROGRAMS[program].path)
        started = subprocess.Popen(
            [RUNNER[0], "start", "/wait", "/d", windows_path(folder), exe],
            cwd=folder, env=self.display.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end, started)
        self.program = program
        self.window = None
        return started

    def small_disk(self):
        """A disk of 64 KiB in memory, mounted in the scratch folder until
        the case ends."""
        disk = self.dir.file("disk")
        os.mkdir(disk)
        try:
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o",
                                      "size=64k", "tmpfs", disk],
                                     capture_output=True, text=True)
        except OSError as error:
            self.skipTest(f"no small disk can be mounted here: {error}")
        if mounted.returncode != 0:
            self.skipTest("no small disk can be mounted here: "
                          + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", disk],
                        capture_output=True)
        return disk

    def status_of(self, started):
        """The program's status; a program still running is ended, so that
        the next start meets no window of it."""
        try:
            return started.wait(30)
        finally:
            self.end(started)

    @contextlib.contextmanager
    def ended_after(self):
        """A subtest's programs end with it, whether it passed or not, so
        that the next one meets no window of them."""
        try:
            yield
        finally:
            subprocess.run(["wineserver", "-k"], env=self.display.env,
                           capture_output=True)

    def end(self, started):
        """Ends what a case left running: wine's own server takes its
        programs with it."""
        if started.poll() is None:
            subprocess.run(["wineserver", "-k"], env=self.display.env,
                           capture_output=True)
            started.wait(30)

    def window_text(self):
        """What the window shows; nothing while it cannot be read. A read
        that comes as the window opens may wait for good: it is given up
        and asked again."""
        try:
            done = self.wine(CONSOLE_WINDOW, "screen", self.program + ".exe",
                             timeout=5)
        except subprocess.TimeoutExpired:
            return ""
        return done.stdout.decode("utf-8", "replace") if done.returncode == 0 \
            else ""

    def windows(self):
        """The X windows of the program's console."""
        found = subprocess.run(["xdotool", "search", "--name",
                                self.program + r"\.exe$"],
                               env=self.display.env, capture_output=True,
                               text=True)
        return found.stdout.split()

    def wait_for(self, text, timeout=40):
        """Waits until the window shows `text`; returns all it shows."""
        deadline = time.monotonic() + timeout
        while not self.windows() and time.monotonic() < deadline:
            time.sleep(0.2)
        while True:
            shown = self.window_text()
            if text in shown:
                return shown
            if time.monotonic() > deadline:
                self.fail(f"waited for {text!r}; the window shows:\n{shown}")
            time.sleep(0.3)

    def press(self, *keys, text=None):
        """Types `text`, then presses `keys`, in the program's window: the
        one found first, whatever its title becomes."""
        if self.window is None:
            found = self.windows()
            self.assertTrue(found, "no window of " + self.program)
            self.window = found[0]
        windows = [self.window]
        # With no window manager, focus first, then a plain type: a type
        # sent to a window drops Shift.
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]],
                       env=self.display.env, check=True, timeout=10)
        if text:
            subprocess.run(["xdotool", "type", "--delay", "40", text],
                           env=self.display.env, check=True, timeout=30)
        if keys:
            subprocess.run(["xdotool", "key", *keys], env=self.display.env,
                           check=True, timeout=10)

    def assertShownWhole(self, shown, line):
        """`line` stands in the window, broken at words onto indented lines
        that each leave the last of the 80 columns free."""
        for row in shown.splitlines():
            self.assertLess(len(row), 80, shown)
        self.assertIn(line, shown.replace("\n  ", " "), shown)

    def test_a_missing_list_says_where_it_goes_or_names_its_txt(self):
        told = {
            None: "error in class.dat - placement: there is no class.dat in"
                  " this folder: put class.dat in the folder that holds"
                  " placement, then start placement again",
            "class.dat.txt": "error in class.dat - placement: there is no"
                             " class.dat in this folder, only class.dat.txt:"
                             " rename class.dat.txt to class.dat, then start"
                             " placement again",
        }
        for beside, line in told.items():
            with self.subTest(beside=beside), self.ended_after():
                self.dir = self.new_dir()
                if beside:
                    self.dir.write(beside, ANN + b"\r\n")
                started = self.double_click("placement")
                shown = self.wait_for(PAUSE_SHOWN)
                self.assertShownWhole(shown, line)
                self.press("space")
                self.assertEqual(self.status_of(started), 1)
                self.assertFalse(self.dir.exists("uclass.dat"))

    @unittest.skipIf(os.geteuid() != 0, "needs root to mount a small disk")
    def test_a_full_disk_shows_both_lines_before_the_key(self):
        # The disk fills up while the first question waits: the answer's
        # line cannot be written.
        disk = self.small_disk()
        with open(os.path.join(disk, "class.dat"), "wb") as f:
            f.write(ANN + b"\r\n" + BOB + b"\r\n")
        with open(os.path.join(disk, "uclass.dat"), "wb") as f:
            f.write(EARLIER)
        started = self.double_click("placement", disk)
        self.wait_for(QUESTION_SHOWN)
        fill(os.path.join(disk, "filler"))
        self.press("Return", text="11B")
        shown = self.wait_for(PAUSE_SHOWN)
        self.assertShownWhole(
            shown, "error in uclass.dat - placement: uclass.dat cannot be"
            " written, the disk is full (or the file too large for it): make"
            " room on the disk, then start placement again")
        self.assertShownWhole(
            shown, "placement: uclass.dat holds some of this run's answers,"
            " up to student 1 at the most; uclass.bak holds the list as it"
            " was before this run: to have that back, make room on the disk,"
            " then copy uclass.bak to uclass.dat")
        self.assertLess(shown.index("uclass.bak holds"),
                        shown.index(PAUSE_SHOWN))
        self.press("space")
        self.assertEqual(self.status_of(started), 1)
        with open(os.path.join(disk, "uclass.bak"), "rb") as f:
            self.assertEqual(f.read(), EARLIER)

    def test_a_file_that_another_program_holds_is_told_as_in_use(self):
        held = {"class.dat": "error in class.dat - placement: class.dat is in"
                             " use by another program: close it there, then"
                             " start placement again",
                "uclass.dat": "error in uclass.dat - placement: uclass.dat is"
                              " in use by another program: close it there,"
                              " then start placement again"}
        for name, line in held.items():
            with self.subTest(held=name), self.ended_after():
                self.dir = self.new_dir()
                self.dir.write("class.dat", ANN + b"\r\n")
                self.dir.write("uclass.dat", EARLIER)
                holder = subprocess.Popen(
                    [RUNNER[0], CONSOLE_WINDOW, "hold", name],
                    cwd=self.dir.path, env=self.display.env,
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL)
                self.addCleanup(holder.wait, 30)
                self.addCleanup(holder.stdin.close)
                self.assertEqual(holder.stdout.readline(), b"held\n")
                started = self.double_click("placement")
                shown = self.wait_for(PAUSE_SHOWN)
                self.assertShownWhole(shown, line)
                self.press("space")
                self.assertEqual(self.status_of(started), 1)
                holder.stdin.close()
                self.assertEqual(holder.wait(30), 0)
                self.assertEqual(self.dir.read("uclass.dat"), EARLIER)

    JOSE = {"ANSI": b"S050Jos\xe9 M\xfcller         M10A\r\n",
            "UTF-8": b"S050Jos\xc3\xa9 M\xc3\xbcller         M10A\r\n"}

    def test_an_accented_name_shows_as_it_was_saved(self):
        # The console's code page is the list's for the run: ANSI's or
        # UTF-8's, not the console's own (437 or 850), which would show
        # "JosΘ Mⁿller", or each letter of two bytes as two.
        for saved, line in self.JOSE.items():
            with self.subTest(saved=saved), self.ended_after():
                self.dir = self.new_dir()
                self.dir.write("class.dat", line)
                started = self.double_click("placement")
                shown = self.wait_for(QUESTION_SHOWN)
                self.assertIn("Id :S050 Name:José Müller          sex: M"
                              " class: 10A", shown)
                self.press("Return", text="11B")
                self.wait_for(PAUSE_SHOWN)
                self.press("space")
                self.assertEqual(self.status_of(started), 0)
                self.assertEqual(self.dir.read("uclass.dat"),
                                 line.replace(b"10A", b"11B"))

    def test_the_consoles_code_pages_are_its_own_again_after_the_run(self):
        # From a command prompt, whose window outlives the run, as a clerk
        # who types the program's name.
        self.dir.write("class.dat", self.JOSE["UTF-8"])
        shutil.copy(PROGRAMS["placement"].path, self.dir.file("placement.exe"))
        prompt = subprocess.Popen(
            [RUNNER[0], "start", "/d", windows_path(self.dir.path),
             "cmd.exe", "/k"], cwd=self.dir.path,
            env=self.display.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end, prompt)
        self.program = "cmd"
        self.window = None
        self.wait_for(">")
        before = self.pages()
        self.press("Return", text="placement.exe")
        self.wait_for(QUESTION_SHOWN)
        self.assertEqual(self.pages(), "65001 65001")
        self.press("Return", text="11B")
        self.wait_for(PAUSE_SHOWN)
        self.press("space")
        deadline = time.monotonic() + 30
        while self.window_text().rstrip().endswith(PAUSE_SHOWN):
            self.assertLess(time.monotonic(), deadline, "the run never ended")
            time.sleep(0.3)
        self.assertEqual(self.pages(), before)
        self.assertEqual(self.dir.read("uclass.dat"),
                         self.JOSE["UTF-8"].replace(b"10A", b"11B"))

    def pages(self):
        """The window's output and input code pages, as "OUTPUT INPUT"."""
        done = self.wine(CONSOLE_WINDOW, "pages", self.program + ".exe")
        self.assertEqual(done.returncode, 0)
        return done.stdout.decode().strip()

    def test_a_window_closed_at_the_first_question_leaves_the_copy(self):
        # The list from before the run is in the copy, the list is marked
        # part-written, and clubroll refuses it.
        self.dir.write("class.dat", ANN + b"\r\n")
        self.dir.write("uclass.dat", EARLIER)
        started = self.double_click("placement")
        self.wait_for(QUESTION_SHOWN)
        self.assertEqual(self.wine(CONSOLE_WINDOW, "close",
                                   "placement.exe").returncode, 0)
        # The window's close ends the program as the system's own handler
        # does, with a status of the system's choice.
        self.status_of(started)
        self.assertEqual(self.dir.read("uclass.bak"), EARLIER)
        self.assertTrue(self.dir.exists("uclass.wip"))
        done = self.dir.run("clubroll", b"", stderr=subprocess.PIPE)
        self.assertEqual(done.status, 1)
        self.assertIn(b"uclass.dat is part-written (uclass.wip marks it)",
                      done.stderr)
        self.assertFalse(self.dir.exists("library.dat"))


def fill(path):
    """Fills the disk that `path` is on, with the file `path`."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT)
    try:
        for size in (64 * 1024, 512, 1):
            try:
                while True:
                    os.write(fd, b"\0" * size)
            except OSError:
                pass
        try:
            os.fsync(fd)
        except OSError:
            pass
    finally:
        os.close(fd)
