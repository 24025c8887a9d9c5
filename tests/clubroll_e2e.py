"""clubroll's dialogue, byte for byte: uclass.dat in, what it shows and
asks for each student, and library.dat out. A case goes here when its
promise is about what clubroll reads, shows or writes for its answers."""

import unittest

from harness import Case


class Clubroll(Case):
    def test_every_scenario_of_clubroll(self):
        """tests/scenarios/clubroll: one member, the first and the third of
        three, the first character of the answer deciding, the position and
        the date as typed, answers that end early, record lines as placement
        leaves them, and an empty list."""
        self.play_scenarios("clubroll")


if __name__ == "__main__":
    unittest.main()
