"""Arguments: the programs take none. --help and --version answer on
standard output, anything else is refused on standard error; with any
argument no file is opened, created or changed, and there is no pause."""

import os
import subprocess

from harness import UNDER_WINE, Case


class Arguments(Case):
    def test_every_scenario_of_the_arguments(self):
        """tests/scenarios/arguments: --help and --version of each program,
        whole, and every other argument refused, with a console that never
        ends: a run or a pause would wait until the timeout."""
        self.play_scenarios("arguments")

    def test_an_answer_that_cannot_be_written_ends_with_status_1(self):
        for program in ("placement", "clubroll"):
            for option in ("--help", "--version"):
                with self.subTest(program=program, option=option):
                    with open("/dev/full", "wb") as full:
                        done = self.dir.run(program, subprocess.DEVNULL,
                                            stdout=full, arguments=[option])
                    self.assertEqual(done.status, 1)
                    self.assertEqual(os.listdir(self.dir.path), [])

    def test_the_short_forms_of_help_answer_as_help_does(self):
        """-h everywhere, and /? on Windows, where its users type it first;
        /? is a wrong argument elsewhere."""
        for program in ("placement", "clubroll"):
            help_text = self.dir.run(program, arguments=["--help"])
            self.assertEqual(help_text.status, 0)
            for option in ("-h", "/?"):
                with self.subTest(program=program, option=option):
                    done = self.dir.run(program, arguments=[option])
                    if option == "/?" and not UNDER_WINE:
                        self.assertEqual(done.status, 2)
                        self.assertEqual(done.stdout, b"")
                        continue
                    self.assertEqual(done.stdout, help_text.stdout)
                    self.assertEqual(done.status, 0)
            self.assertEqual(os.listdir(self.dir.path), [])
