#!/usr/bin/env python3
"""quenlark-extract.exe under Wine against quenlark-extract of the Linux build, on every
archive fixture: the same outcome (the message up to its cause on failure) and the same files
with the same bytes.

usage: windows_extract_test.py WINE_RUN WINEPREFIX EXTRACT_EXE LINUX_EXTRACT FIXTURE_DIR WORK_DIR
"""
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

WINE_RUN, WINEPREFIX, WINDOWS_EXTRACT, LINUX_EXTRACT, FIXTURES, WORK = sys.argv[1:7]
WORK = Path(WORK)


def windows_path(path):
    """Wine's drive Z: is the Unix root."""
    return "Z:" + str(path).replace("/", "\\")


def files_below(root):
    """Every path below root (directories end in "/") with the bytes of each file."""
    found = {}
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root).as_posix()
        found[relative + "/" if path.is_dir() else relative] = None if path.is_dir() else path.read_bytes()
    return found


def extract(command, fixture, run_dir, to_native):
    """Runs one extraction of a copy of the fixture; returns (exit status, message, files)."""
    archive, target = run_dir / "archive.zip", run_dir / "Quenlark"
    run_dir.mkdir(parents=True)
    shutil.copyfile(fixture, archive)
    finished = subprocess.run(command + [to_native(archive), to_native(target)],
                              capture_output=True, text=True, timeout=300)
    message = finished.stderr.strip().splitlines()[-1] if finished.returncode else ""
    files = files_below(target) if target.exists() else None
    return finished.returncode, message.split(": ")[0], files


class WindowsExtraction(unittest.TestCase):
    def test_every_fixture_extracts_as_on_linux(self):
        shutil.rmtree(WORK, ignore_errors=True)
        fixtures = sorted(Path(FIXTURES).glob("*.zip"))
        self.assertGreater(len(fixtures), 20)
        for fixture in fixtures:
            with self.subTest(fixture.name):
                linux = extract([LINUX_EXTRACT], fixture, WORK / "linux" / fixture.stem, str)
                windows = extract([WINE_RUN, WINEPREFIX, WINDOWS_EXTRACT], fixture,
                                  WORK / "windows" / fixture.stem, windows_path)
                self.assertEqual(windows[:2], linux[:2])
                self.assertEqual(windows[2], linux[2])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
