"""Both programs answered one line at a time through a pipe, and on a real
terminal: every finished line is in its file before the next student is
shown, and the pause waits for a single key."""

import os
import shlex
import shutil
import subprocess
import time
import unittest

from harness import PAUSE, PAUSE_PROMPT, Case, Conversation, echo, record

ANN = b"S042Ann Smith           F10A"
BOB = record(b"S043", b"Bob Jones", b"M", b"10B")


class OneAnswerAtATime(Case):
    def test_placement_writes_each_line_before_the_next_student(self):
        self.dir.write("class.dat", ANN + b"\r\n" + BOB + b"\r\n")
        talk = Conversation(self.dir, "placement")
        talk.expect(b"(3char) ")
        self.assertEqual(self.dir.read("uclass.dat"), b"")
        talk.answer(b"11B\n")
        talk.expect(echo(BOB) + b"Enter class given to student (3char) ")
        self.assertEqual(self.dir.read("uclass.dat"), ANN[:25] + b"11B\r\n")
        talk.answer(b"11C\n")
        talk.expect(PAUSE_PROMPT)
        self.assertEqual(self.dir.read("uclass.dat"),
                         ANN[:25] + b"11B\r\n" + BOB[:25] + b"11C\r\n")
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
        talk.expect(echo(BOB) + b"Is this member(Y/N)  ")
        self.assertEqual(self.dir.read("library.dat"),
                         ANN + b"MEMBER    01-01-01\r\n")
        talk.answer(b"n\n")
        talk.expect(b" created in library.dat \r\n\r\n" + PAUSE_PROMPT)
        self.assertTrue(talk.still_waiting(), "the pause did not wait")
        talk.answer(b"\n")
        self.assertEqual(talk.finish(), 0)
        self.assertTrue(talk.seen.endswith(PAUSE))


@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class OnATerminal(Case):
    """The program on a tmux terminal; the shell prints its exit status."""

    def setUp(self):
        super().setUp()
        # A tmux server of its own for each case, so that no case meets
        # another's server starting or shutting down.
        self.server = f"e2e-{os.getpid()}-{self._testMethodName}"
        self.session = "run"
        self.addCleanup(subprocess.run, ["tmux", "-L", self.server,
                                         "kill-server"], capture_output=True)

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-L", self.server, *args],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.fail(f"tmux {' '.join(args)}: {done.stderr}")
        return done.stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.session)

    def wait_for(self, text, timeout=10):
        text = text.rstrip()  # the screen keeps no trailing spaces
        deadline = time.monotonic() + timeout
        while text not in self.screen():
            if time.monotonic() > deadline:
                self.fail(f"waited for {text!r}, the screen shows:\n"
                          f"{self.screen()}")
            time.sleep(0.05)

    def start(self, program):
        command = " ".join(shlex.quote(part)
                           for part in self.dir.command(program))
        self.tmux("new-session", "-d", "-s", self.session, "-x", "120", "-y",
                  "30", "-c", self.dir.path,
                  f"{command}; echo STATUS=$? MODES=$(stty -a | tr ' ;' '\\n\\n' |"
                  " grep -E -x -- '-?(icanon|echo)' | tr '\\n' ,); sleep 60")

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
        self.assertEqual(self.dir.read("uclass.dat"), ANN[:25] + b"11B\r\n")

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


if __name__ == "__main__":
    unittest.main()
