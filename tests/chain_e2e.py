"""The whole chain on the sample list of examples/: class.dat through
placement and clubroll to library.dat, with the sample answers."""

import os
import stat
import subprocess
import unittest

from harness import PAUSE, UNDER_WINE, Case, sample


class Chain(Case):
    def test_sample_list_to_library_file(self):
        self.dir.write("class.dat", sample("class.dat"))
        placed = self.dir.run("placement", sample("placement-answers.txt"))
        self.assertEqual(placed.status, 0)
        self.assertEqual(placed.stdout.count(b"Update class for student "), 5)
        self.assertEqual(self.dir.read("uclass.dat"),
                         b"S042Ann Smith           F11B\r\n"
                         b"S043Bob Jones           M11A\r\n"
                         b"S044Cia Lund            F11B\r\n"
                         b"S045Dev Patel           M11C\r\n"
                         b"S046Eva Novak           F11A\r\n")
        enrolled = self.dir.run("clubroll", sample("clubroll-answers.txt"))
        self.assertEqual(enrolled.status, 0)
        self.assertTrue(enrolled.stdout.endswith(
            b"\r\n     3 created in library.dat \r\n\r\n" + PAUSE))
        self.assertEqual(self.dir.read("library.dat"),
                         b"S042Ann Smith           F11BSECRETARY 01-02-09\r\n"
                         b"S044Cia Lund            F11BMEMBER    15-09-09\r\n"
                         b"S046Eva Novak           F11ACHAIRMAN  03-03-08\r\n")
        self.assertEqual(self.dir.read("class.dat"), sample("class.dat"))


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
                    done = subprocess.run(
                        self.dir.command(program), cwd=self.dir.path,
                        input=answers, stdout=subprocess.DEVNULL,
                        preexec_fn=lambda: os.umask(umask), timeout=30)
                    self.assertEqual(done.returncode, 0)
                    got = stat.S_IMODE(os.stat(self.dir.file(output)).st_mode)
                    self.assertEqual(oct(got), oct(mode))


if __name__ == "__main__":
    unittest.main()
