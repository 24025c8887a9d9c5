"""The uninstall: every file of the manifest goes, and every folder it
leaves empty, up to the prefix, which stays, as does any folder that holds
a file of another's (here share/ and bin/ of an earlier install)."""

import os
import subprocess
import sys
import tempfile
import unittest

CMAKE = sys.argv.pop(1) if len(sys.argv) > 1 else "cmake"
INSTALLED = ("bin/placement", "bin/clubroll", "share/man/man1/placement.1.gz",
             "share/doc/school-records/README",
             "share/doc/school-records/examples/class.dat")


class Uninstall(unittest.TestCase):
    def test_the_files_and_the_folders_left_empty_go(self):
        for others in ((), ("share/applications/other.desktop",
                            "bin/another")):
            with self.subTest(others=others), \
                    tempfile.TemporaryDirectory() as scratch:
                prefix = os.path.join(scratch, "prefix")
                for name in INSTALLED + others:
                    path = os.path.join(prefix, name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    open(path, "wb").close()
                manifest = os.path.join(scratch, "install_manifest.txt")
                with open(manifest, "w") as f:
                    f.write("\n".join(os.path.join(prefix, name)
                                      for name in INSTALLED))
                done = subprocess.run(
                    [CMAKE, f"-DMANIFEST={manifest}", "-P",
                     "uninstall.cmake"], capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                left = sorted(
                    os.path.relpath(os.path.join(folder, name), prefix)
                    for folder, folders, files in os.walk(prefix)
                    for name in folders + files)
                kept = sorted({"/".join(name.split("/")[:end])
                               for name in others
                               for end in range(1, name.count("/") + 2)})
                self.assertEqual(left, kept)
                self.assertTrue(os.path.isdir(prefix))

    def test_a_missing_manifest_is_told(self):
        done = subprocess.run([CMAKE, "-DMANIFEST=/nonexistent/manifest",
                               "-P", "uninstall.cmake"], capture_output=True,
                              text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("install first", done.stderr)


if __name__ == "__main__":
    unittest.main()
