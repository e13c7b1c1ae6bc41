#!/usr/bin/env python3
"""The progress line of the report sweep and the fuzz run: its words, and one line each 10 % away from a terminal."""
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from progress import Progress, fmt  # noqa: E402


class ProgressLine(unittest.TestCase):
    def test_words(self):
        cases = [
            ((0, 690, 0), "report: 0/690 runs, 0.0 a second, time left unknown"),
            ((69, 690, 23), "report: 69/690 runs, 3.0 a second, 3m27s left"),
            ((1, 10000, 1), "report: 1/10000 runs, 1.0 a second, 2h46m left"),
            ((690, 690, 230), "report: 690/690 runs, 3.0 a second, done"),
        ]
        for (done, total, seconds), text in cases:
            self.assertEqual(fmt("report", "runs", done, total, seconds), text)

    def test_one_line_each_tenth_away_from_a_terminal(self):
        out = io.StringIO()
        p = Progress("report", "runs", 690, out=out, terminal=False)
        for done in range(691):
            p.update(done)
        p.update(690)
        p.finish()
        lines = out.getvalue().splitlines()
        self.assertEqual(len(lines), 10, out.getvalue())
        self.assertTrue(lines[0].startswith("report: 69/690 runs, "))
        self.assertTrue(lines[-1].startswith("report: 690/690 runs, "))
        self.assertNotIn("\r", out.getvalue())


if __name__ == "__main__":
    unittest.main()
