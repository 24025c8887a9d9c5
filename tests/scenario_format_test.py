"""The scenario reader refuses each text of refused_scenarios.txt with the
message that the table gives, as the reader of the runs in memory does."""

import os
import unittest

import scenario

TABLE = os.path.join(scenario.HERE, "refused_scenarios.txt")
PLACEHOLDERS = {"pause": b"<pause>\r\n"}


def refused_cases():
    """(message, text) for each case of the table."""
    cases = []
    with open(TABLE, "rb") as f:
        for line in f.read().split(b"\n")[:-1]:
            if line.startswith(b"== "):
                cases.append((line[3:].decode("latin-1"), b""))
            elif cases:
                message, text = cases[-1]
                cases[-1] = (message, text + line + b"\n")
    return cases


class RefusedScenarios(unittest.TestCase):
    def test_each_is_refused_with_its_message(self):
        cases = refused_cases()
        self.assertTrue(cases)
        for message, text in cases:
            with self.subTest(message=message, text=text):
                with self.assertRaises(ValueError) as refused:
                    scenario.parse_text("case", text, PLACEHOLDERS)
                self.assertEqual(str(refused.exception), message)

    def test_a_whole_run_is_read(self):
        read = scenario.parse_text(
            "case",
            b"-- file class.dat --\nS042\\r\\n\n-- run placement --\n"
            b"{3*x}\\n\n-- screen --\n{pause}\n-- gone uclass.dat --\n"
            b"-- status 0 --\n",
            PLACEHOLDERS)
        self.assertEqual(read.files, {"class.dat": b"S042\r\n"})
        (step,) = read.steps
        self.assertEqual((step.program, step.answers, step.screen,
                          step.after, step.status),
                         ("placement", b"xxx\n", b"<pause>\r\n",
                          {"uclass.dat": None}, 0))


if __name__ == "__main__":
    unittest.main()
