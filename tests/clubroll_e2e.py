"""clubroll's dialogue, byte for byte: uclass.dat in, what it shows and
asks for each student, and library.dat out. A case goes here when its
promise is about what clubroll reads, shows or writes for its answers."""

import unittest

from harness import (Case, DATE, PAUSE, PLACED_ANN, PLACED_BOB, POSITION,
                     QUESTION, SEPARATOR, echo, member_line, record)

CIA = record(b"S044", b"Cia Lund", b"F", b"11D")


def skipped(line):
    return echo(line) + QUESTION


def enrolled(line):
    return echo(line) + QUESTION + POSITION + DATE + SEPARATOR


def final(count):
    return b"\r\n     %d created in library.dat \r\n\r\n" % count + PAUSE


class Clubroll(Case):
    def run_clubroll(self, uclass_dat, answers):
        self.dir.write("uclass.dat", uclass_dat)
        return self.dir.run("clubroll", answers)

    def test_one_member_from_list_to_library_file(self):
        result = self.run_clubroll(PLACED_ANN + b"\r\n",
                                   b"y\r\nsecretary\r\n01-02-09\r\n")
        self.assertRun(result,
                       b"Id :S042 Name:Ann Smith            sex: F class: 11B\r\n"
                       b"Is this member(Y/N)  "
                       b"enter position (member,chairman,secretary "
                       b"enter date join dd-mm-yy "
                       b"-------------\r\n"
                       b"\r\n     1 created in library.dat \r\n\r\n" + PAUSE)
        self.assertEqual(self.dir.read("library.dat"),
                         b"S042Ann Smith           F11BSECRETARY 01-02-09\r\n")

    def test_first_and_third_of_three_enrolled(self):
        result = self.run_clubroll(
            PLACED_ANN + b"\n" + PLACED_BOB + b"\n" + CIA,
            b"y\nmember\n01-01-01\nn\nY\nchairman\n02-02-02\n")
        self.assertRun(result, enrolled(PLACED_ANN) + skipped(PLACED_BOB) +
                       enrolled(CIA) + final(2))
        self.assertEqual(self.dir.read("library.dat"),
                         member_line(PLACED_ANN, b"MEMBER", b"01-01-01") +
                         member_line(CIA, b"CHAIRMAN", b"02-02-02"))

    def test_first_character_of_the_answer_line_decides(self):
        for answer in (b"y", b"Y", b"yes", b"Yes please", b"y "):
            with self.subTest(answer=answer):
                result = self.run_clubroll(PLACED_ANN + b"\n",
                                           answer + b"\nmember\n03-03-03\n")
                self.assertRun(result, enrolled(PLACED_ANN) + final(1))
                self.assertEqual(
                    self.dir.read("library.dat"),
                    member_line(PLACED_ANN, b"MEMBER", b"03-03-03"))
        for answer in (b"n", b"N", b"7", b" y", b"", b"\xff"):
            with self.subTest(answer=answer):
                result = self.run_clubroll(
                    PLACED_ANN + b"\n" + PLACED_BOB + b"\n",
                    answer + b"\ny\nmember\n03-03-03\n")
                self.assertRun(result, skipped(PLACED_ANN) +
                               enrolled(PLACED_BOB) + final(1))
                self.assertEqual(
                    self.dir.read("library.dat"),
                    member_line(PLACED_BOB, b"MEMBER", b"03-03-03"))

    def test_position_and_date_are_written_as_the_operator_typed(self):
        cases = [
            (b"secretary", b"01-02-09", b"SECRETARY", b"01-02-09"),
            (b"", b"", b"", b""),
            (b"vicechairman", b"1-2-09", b"VICECHAIRMAN", b"1-2-09"),
            (b"Club-Member 2", b"01-02-2009", b"CLUB-MEMBER 2", b"01-02-2009"),
            (b"\xe9l\xe8ve\x00junk", b"\x00ok", b"\xe9L\xe8VE", b"\x00ok"),
            (b" chair ", b" 1-1-1 ", b" CHAIR ", b" 1-1-1 "),
        ]
        for typed, date, position, date_written in cases:
            with self.subTest(position=typed):
                result = self.run_clubroll(
                    PLACED_ANN + b"\n", b"y\n" + typed + b"\n" + date + b"\n")
                self.assertRun(result, enrolled(PLACED_ANN) + final(1))
                self.assertEqual(self.dir.read("library.dat"),
                                 member_line(PLACED_ANN, position,
                                             date_written))
        self.assertEqual(
            len(member_line(PLACED_ANN, b"VICECHAIRMAN", b"1-2-09")), 50)

    def test_answers_end_early(self):
        two = PLACED_ANN + b"\n" + PLACED_BOB + b"\n"
        cases = {
            "before the question": (
                b"", skipped(PLACED_ANN) + skipped(PLACED_BOB) + final(0),
                b""),
            "right after a Y": (
                b"Y", enrolled(PLACED_ANN) + skipped(PLACED_BOB) + final(1),
                member_line(PLACED_ANN, b"", b"")),
            "after a position": (b"y\nmember",
                                 enrolled(PLACED_ANN) + skipped(PLACED_BOB) + final(1),
                                 member_line(PLACED_ANN, b"MEMBER", b"")),
            "no date carried over": (
                b"y\nmember\n01-01-01\ny\nchair",
                enrolled(PLACED_ANN) + enrolled(PLACED_BOB) + final(2),
                member_line(PLACED_ANN, b"MEMBER", b"01-01-01") +
                member_line(PLACED_BOB, b"CHAIR", b"")),
            "byte 26 in the answers": (
                b"y\nmem\x1aber\n01-01-01\ny\n",
                enrolled(PLACED_ANN) + skipped(PLACED_BOB) + final(1),
                member_line(PLACED_ANN, b"MEM", b"")),
        }
        for what, (answers, stdout, library) in cases.items():
            with self.subTest(what):
                self.assertRun(self.run_clubroll(two, answers), stdout)
                self.assertEqual(self.dir.read("library.dat"), library)

    def test_record_lines_as_placement_leaves_them(self):
        # 29 columns: only 3 are the class
        long_class = PLACED_ANN[:25] + b"11B2"
        lines = [long_class, PLACED_ANN[:26], b"S045Di"]
        result = self.run_clubroll(b"\r\n\r\n".join(lines) + b"\r\n   \r\n",
                                   b"y\nm\n1\ny\nm\n2\ny\nm\n3\n")
        self.assertRun(result, b"".join(enrolled(x) for x in lines) + final(3))
        self.assertEqual(self.dir.read("library.dat"),
                         member_line(PLACED_ANN, b"M", b"1") +
                         member_line(PLACED_ANN[:26], b"M", b"2") +
                         member_line(b"S045Di", b"M", b"3"))

    def test_empty_list_empties_the_library_file(self):
        self.dir.write("library.dat", b"old member line\r\n")
        self.assertRun(self.run_clubroll(b"", b"y\n"), final(0))
        self.assertEqual(self.dir.read("library.dat"), b"")


if __name__ == "__main__":
    unittest.main()
