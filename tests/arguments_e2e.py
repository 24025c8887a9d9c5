"""Arguments: the programs take none. --help and --version answer on
standard output, anything else is refused on standard error; with any
argument no file is opened, created or changed, and there is no pause."""

import os
import subprocess

from harness import ANN, LIBRARY, PLACED_ANN, UNDER_WINE, Case

VERSION = os.environ.get("E2E_VERSION", "")
# --help and --version are no part of the console dialogue: their lines end
# as the system's own text files end them.
EOL = b"\r\n" if UNDER_WINE else b"\n"

# Each program with the messages its usage text must explain.
MESSAGES = {
    "placement": [b"error in class.dat", b"error in uclass.dat",
                  b"error in standard input"],
    "clubroll": [b"error in uclass.dat", b"error in librarydat",
                 b"error in standard input"],
}
# Data files as an earlier run left them; none of them may change.
FILES = {
    "class.dat": ANN + b"\r\n",
    "uclass.dat": PLACED_ANN + b"\r\n",
    "library.dat": LIBRARY,
}
WRONG = (["-h"], ["--HELP"], ["--help", "--version"], ["--version", "x"],
         ["class.dat"], [""], ["-"], ["--"], ["--hx"], ["--versionx"],
         ["--hel"])


class Arguments(Case):
    def run_with(self, program, args):
        """Runs with a console that never ends, so a run or a pause would
        wait until the timeout."""
        for name, data in FILES.items():
            self.dir.write(name, data)
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, write_end)
        try:
            done = self.dir.run(program, read_end, arguments=args,
                                stderr=subprocess.PIPE, timeout=90)
        finally:
            os.close(read_end)
        self.assertEqual(sorted(os.listdir(self.dir.path)), sorted(FILES))
        for name, data in FILES.items():
            self.assertEqual(self.dir.read(name), data, name)
        return done

    def test_help_explains_the_files_the_input_and_the_messages(self):
        self.assertTrue(VERSION, "E2E_VERSION is not set")
        for program, messages in MESSAGES.items():
            with self.subTest(program=program):
                done = self.run_with(program, ["--help"])
                self.assertEqual(done.status, 0)
                self.assertEqual(done.stderr, b"")
                text = done.stdout
                self.assertTrue(text.startswith(
                    b"usage: " + program.encode() +
                    b" [--help | --version]" + EOL), text)
                self.assertTrue(text.endswith(EOL))
                stray = text.replace(EOL, b"")
                self.assertNotIn(b"\n", stray)
                self.assertNotIn(b"\r", stray)
                heading = (b"Messages (shown without a line end), each"
                           b" with exit status 1:" + EOL)
                for needed in messages + [heading, b"Ctrl+D", b"Ctrl+Z",
                                          b"Exit status"]:
                    self.assertIn(needed, text)

    def test_version_is_the_name_and_the_version_of_the_build(self):
        for program in MESSAGES:
            with self.subTest(program=program):
                done = self.run_with(program, ["--version"])
                self.assertEqual(
                    (done.stdout, done.stderr, done.status),
                    (f"{program} {VERSION}".encode() + EOL, b"", 0))

    def test_anything_else_is_refused_with_one_line_and_status_2(self):
        for program in MESSAGES:
            usage = f"usage: {program} [--help | --version]".encode() + EOL
            for args in WRONG:
                with self.subTest(program=program, args=args):
                    self.dir = self.new_dir()
                    done = self.run_with(program, args)
                    self.assertEqual(
                        (done.stdout, done.stderr, done.status),
                        (b"", usage, 2))

    def test_an_answer_that_cannot_be_written_ends_with_status_1(self):
        for program in MESSAGES:
            for option in ("--help", "--version"):
                with self.subTest(program=program, option=option):
                    with open("/dev/full", "wb") as full:
                        done = self.dir.run(program, subprocess.DEVNULL,
                                            stdout=full, arguments=[option])
                    self.assertEqual(done.status, 1)
                    self.assertEqual(os.listdir(self.dir.path), [])
