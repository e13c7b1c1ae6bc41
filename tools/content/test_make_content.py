#!/usr/bin/env python3
"""The shipped content is what make_content.py writes: drift between the two, either way, fails the build's tests."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.join(HERE, "..", "..", "assets", "Resources")
DOC = os.path.join(HERE, "..", "..", "docs", "content.md")


def check(generator, folder):
    run = subprocess.run([sys.executable, generator, "--check", folder], capture_output=True, text=True)
    return run.returncode, run.stderr


class GeneratorMakesShippedContent(unittest.TestCase):
    def test_shipped_content_is_current(self):
        code, err = check(os.path.join(HERE, "make_content.py"), SHIPPED)
        self.assertEqual(code, 0, err)

    def test_tuning_table_in_docs_is_current(self):
        with tempfile.TemporaryDirectory() as tmp:
            run = subprocess.run([sys.executable, os.path.join(HERE, "make_content.py"), "--report", "--out", tmp],
                                 capture_output=True, text=True, check=True)
        with open(DOC) as f:
            doc = f.read()
        self.assertTrue(run.stdout.startswith("| level |"), run.stdout[:200])
        self.assertIn(run.stdout, doc, "docs/content.md: the tuning table is not what make_content.py --report "
                                       "prints; paste its output under the report's heading")

    def test_hand_edits_are_named(self):
        cases = [  # what is done to a copy of the shipped folder, the file the check must name
            ("edit", "Platforms/ResultArena.prefab.json", "differs from what the generator writes"),
            ("delete", "Sounds/Clips/race-win.json", "missing"),
            ("add", "Gates/Extra.prefab.json", "not written by the generator"),
        ]
        for action, rel, words in cases:
            with self.subTest(action=action), tempfile.TemporaryDirectory() as tmp:
                copy = os.path.join(tmp, "Resources")
                shutil.copytree(SHIPPED, copy)
                path = os.path.join(copy, rel)
                if action == "edit":
                    with open(path, "a") as f:
                        f.write(" ")
                elif action == "delete":
                    os.remove(path)
                else:
                    with open(path, "w") as f:
                        f.write("{}\n")
                code, err = check(os.path.join(HERE, "make_content.py"), copy)
                self.assertEqual(code, 1)
                self.assertIn("%s: %s" % (path, words), err)
                self.assertIn("1 file(s) differ", err)

    def test_generator_edited_without_regenerating(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name in ("make_content.py", "race_sim.py"):
                shutil.copy(os.path.join(HERE, name), tmp)
            generator = os.path.join(tmp, "make_content.py")
            with open(generator) as f:
                text = f.read()
            self.assertIn('"collectibleValue": 25,', text)
            with open(generator, "w") as f:
                f.write(text.replace('"collectibleValue": 25,', '"collectibleValue": 30,'))
            code, err = check(generator, SHIPPED)
            self.assertEqual(code, 1)
            self.assertIn("Config.json: differs", err)


if __name__ == "__main__":
    unittest.main()
