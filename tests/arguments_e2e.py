"""Arguments: the programs take none. --help and --version answer on
standard output, anything else is refused on standard error; with any
argument no file is opened, created or changed, and there is no pause."""

import os
import subprocess

from harness import Case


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
