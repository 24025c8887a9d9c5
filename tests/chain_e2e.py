"""The whole chain on the sample list of examples/: class.dat through
placement and clubroll to library.dat, with the sample answers. A case
goes here when its promise needs both programs one after the other."""

import unittest

from harness import Case


class Chain(Case):
    def test_every_scenario_of_the_chain(self):
        """tests/scenarios/chain: the sample list to the library file."""
        self.play_scenarios("chain")


if __name__ == "__main__":
    unittest.main()
