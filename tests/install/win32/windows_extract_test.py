#!/usr/bin/env python3
"""quenlark-extract.exe under Wine against quenlark-extract of the Linux build, on every
archive fixture: the same outcome (the message up to its cause on failure) and the same files
with the same bytes. And names that only Windows reads as something else than a file below
the install directory: nothing is written anywhere else and no device is opened.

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


def extract(command, fixture, run_dir, to_native, finished_runs=None):
    """Runs one extraction of a copy of the fixture, from run_dir; returns (exit status,
    message, files)."""
    archive, target = run_dir / "archive.zip", run_dir / "Quenlark"
    run_dir.mkdir(parents=True)
    shutil.copyfile(fixture, archive)
    finished = subprocess.run(command + [to_native(archive), to_native(target)], cwd=run_dir,
                              capture_output=True, text=True, timeout=300)
    if finished_runs is not None:
        finished_runs.append(finished)
    # A failure that printed nothing keeps its empty message, so the assertion shows the status.
    lines = finished.stderr.strip().splitlines()
    message = lines[-1] if finished.returncode and lines else ""
    files = files_below(target) if target.exists() else None
    return finished.returncode, message.split(": ")[0], files


def drive_c_top():
    """What the root of drive C: holds, where a drive-relative name would go."""
    return sorted(p.name for p in (Path(WINEPREFIX) / "drive_c").iterdir())


# Each archive entry holds its own name as its bytes. Decisions: every name Windows would
# read as a drive, device, pipe, share, stream or a trimmed other name is skipped (the rest
# unpacks); short 8.3 names are written as they stand, since whatever long name Windows may
# resolve them to lies inside the install directory too.
WINDOWS_ONLY_CASES = {
    "gen_windows_names.zip": {"a.txt", "quenlark-desktop.exe"},
    "gen_windows_aliases.zip": {"Quenlark Data/", "Quenlark Data/long.txt", "QUENLA~1/",
                                "QUENLA~1/alias.txt", "PROGRA~1/", "PROGRA~1/x.txt",
                                "quenlark-desktop.exe"},
}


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

    def test_names_windows_reads_otherwise_stay_inside(self):
        for name, expected in WINDOWS_ONLY_CASES.items():
            with self.subTest(name):
                run_dir = WORK / "windows_only" / Path(name).stem
                shutil.rmtree(run_dir, ignore_errors=True)
                before = drive_c_top()
                runs = []
                status, message, files = extract(
                    [WINE_RUN, WINEPREFIX, WINDOWS_EXTRACT], Path(FIXTURES) / name, run_dir,
                    windows_path, runs)
                self.assertEqual((status, message), (0, ""), runs[0].stderr)
                self.assertEqual(set(files), expected)
                for path, content in files.items():
                    if content is not None:
                        self.assertEqual(content, Path(path).as_posix().encode())
                # The archive is consumed; nothing else appears beside the install directory.
                self.assertEqual([p.name for p in run_dir.iterdir()], ["Quenlark"])
                self.assertEqual(drive_c_top(), before)
                # A device opened for writing (CON) would have shown the entry's bytes.
                self.assertNotIn("CON", runs[0].stdout + runs[0].stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
