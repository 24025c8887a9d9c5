"""The whole chain on the sample list of examples/: class.dat through
placement and clubroll to library.dat, with the sample answers. A case
goes here when its promise needs both programs one after the other."""

import unittest

from harness import (Case, PAUSE, sample)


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


if __name__ == "__main__":
    unittest.main()
