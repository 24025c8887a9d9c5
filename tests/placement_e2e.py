"""placement's dialogue, byte for byte: class.dat in, what it shows and
asks for each student, and uclass.dat out. A case goes here when its
promise is about what placement reads, shows or writes for its answers."""

import unittest

from harness import Case

class Placement(Case):
    def test_every_scenario_of_placement(self):
        """tests/scenarios/placement: one student, the line ends and the
        bytes 26 and 13 of the list, its line lengths, answers kept as
        typed, every byte value, and answers that end early."""
        self.play_scenarios("placement")


if __name__ == "__main__":
    unittest.main()
