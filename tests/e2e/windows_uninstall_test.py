#!/usr/bin/env python3
"""The Windows installer without a window, under Wine, as a script or a package manager runs
it: a quiet install against the local HTTPS server (the Linux build's, on 127.0.0.1), the app
list entry read back with Wine's own `reg query`, and the uninstaller started from the entry's
QuietUninstallString. Afterwards the drive and the user's uninstall keys must be as they were
before, but for the shortcut log, which stays. Plus a row or two of the quiet install's exit
statuses (the Linux suite has them all).

usage: windows_uninstall_test.py WINE_RUN WINEPREFIX INSTALLER SERVER CERTS SIGNING_KEY PORT OUT_DIR
"""
import random
import shlex
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "wizard_driver"))
from local_server import LocalServer, archive_route, signature_route  # noqa: E402

WINE_RUN, WINEPREFIX, INSTALLER, SERVER, CERTS, SIGNING_KEY, PORT, OUT = sys.argv[1:9]
DRIVE_C = Path(WINEPREFIX) / "drive_c"
INSTALL_DIR = DRIVE_C / "Quenlark"
UNINSTALL_KEYS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
APP_FILES = {"quenlark-desktop.exe": random.Random(3).randbytes(200_000),
             "data/table.bin": random.Random(4).randbytes(300_000)}


def wine(*args, timeout=300):
    return subprocess.run([WINE_RUN, WINEPREFIX, *args], capture_output=True, text=True,
                          timeout=timeout)


def reg_query(key, *flags):
    return wine(str(DRIVE_C / "windows" / "system32" / "reg.exe"), "query", key, *flags)


def reg_values(key):
    """Each value of KEY as "TYPE data", as `reg query` prints it."""
    values = {}
    for line in reg_query(key).stdout.splitlines():
        if line.startswith("    "):
            name, kind, *data = line.split(None, 2)
            values[name] = f"{kind} {data[0] if data else ''}".strip()
    return values


def unix_path(windows):
    assert windows.upper().startswith("C:\\"), windows
    return DRIVE_C / windows[3:].replace("\\", "/")


def drive_listing():
    # Wine's own system folder changes as Wine pleases; everything else on the drive counts.
    return sorted(str(p.relative_to(DRIVE_C)) for p in DRIVE_C.rglob("*")
                  if p.relative_to(DRIVE_C).parts[0].lower() != "windows")


def wait_until(condition, seconds=120):
    """The uninstaller's copy finishes after the uninstaller has ended: wait for what it does,
    with a limit that only keeps a broken run from hanging."""
    end = time.monotonic() + seconds
    while not condition() and time.monotonic() < end:
        time.sleep(0.5)
    return condition()


class WindowsUninstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = Path(OUT)
        shutil.rmtree(cls.out, ignore_errors=True)
        app = cls.out / "app"
        for name, data in APP_FILES.items():
            (app / name).parent.mkdir(parents=True, exist_ok=True)
            (app / name).write_bytes(data)
        cls.archive = cls.out / "quenlark-desktop.zip"
        subprocess.run(["zip", "-q", "-r", str(cls.archive), "."], cwd=app, check=True)
        cls.signature = cls.out / "quenlark-desktop.zip.minisig"
        subprocess.run(["minisign", "-S", "-s", SIGNING_KEY, "-m", str(cls.archive),
                        "-x", str(cls.signature)], check=True, capture_output=True)
        shutil.rmtree(INSTALL_DIR, ignore_errors=True)
        reg_query(UNINSTALL_KEYS + r"\Quenlark")  # starts the prefix's server before listings

    def serve(self, name):
        server = LocalServer(SERVER, CERTS, int(PORT), self.out / name,
                             [archive_route(self.archive), signature_route(self.signature)])
        self.addCleanup(server.stop)
        return server

    def test_exit_statuses(self):
        rows = [("bad option", ["--quiet", "--drive", "C"], 2, "--drive wants a drive letter"),
                ("no host answers", ["--quiet"], 4, "Download failed from all sources")]
        for name, args, status, message in rows:
            with self.subTest(name):
                run = wine(INSTALLER, *args)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(message, run.stderr)
                self.assertFalse((INSTALL_DIR / "uninstall.json").exists())

    def test_install_then_uninstall_from_the_app_list_leaves_only_the_shortcut_log(self):
        drive_before = drive_listing()
        keys_before = reg_query(UNINSTALL_KEYS, "/s").stdout
        self.serve("install")
        installed = wine(INSTALLER, "--quiet")
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual((INSTALL_DIR / "data" / "table.bin").read_bytes(), APP_FILES["data/table.bin"])

        entry = reg_values(UNINSTALL_KEYS + r"\Quenlark")
        uninstaller = r"C:\Quenlark\quenlark-uninstall.exe"
        expected = {"DisplayName": "REG_SZ Quenlark",
                    "DisplayIcon": r"REG_SZ C:\Quenlark\quenlark-desktop.exe",
                    "Publisher": "REG_SZ quenlark",
                    "InstallLocation": r"REG_SZ C:\Quenlark",
                    "UninstallString": f'REG_SZ "{uninstaller}" --uninstall',
                    "QuietUninstallString": f'REG_SZ "{uninstaller}" --uninstall --quiet',
                    "NoModify": "REG_DWORD 0x1", "NoRepair": "REG_DWORD 0x1"}
        self.assertEqual({name: entry.get(name) for name in expected}, expected)
        self.assertRegex(entry["DisplayVersion"], r"^REG_SZ \d+\.\d+\.\d+$")
        self.assertRegex(entry["InstallDate"], r"^REG_SZ 20\d{6}$")
        unpacked = sum(p.stat().st_size for p in INSTALL_DIR.rglob("*") if p.is_file())
        self.assertEqual(int(entry["EstimatedSize"].split()[1], 16), (unpacked + 1023) // 1024)
        links = [p for p in DRIVE_C.glob("users/*/**/Quenlark.lnk")]
        self.assertEqual(len(links), 2, links)
        self.assertEqual(reg_query(r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenlark").returncode, 1)

        # Started as the app list starts it: the quoted program, then its options.
        program, *options = shlex.split(entry["QuietUninstallString"].split(" ", 1)[1], posix=False)
        removed = wine(str(unix_path(program.strip('"'))), *options)
        self.assertEqual(removed.returncode, 0, removed.stderr)
        # Wine puts the temporary directory in one of these, depending on its version.
        temp_dirs = [*DRIVE_C.glob("users/*/Temp"), *DRIVE_C.glob("users/*/AppData/Local/Temp")]
        self.assertTrue(wait_until(lambda: not INSTALL_DIR.exists() and not any(
            d.glob("quenlark-handover-*") for d in temp_dirs)),
            f"left: {list(INSTALL_DIR.rglob('*')) if INSTALL_DIR.exists() else []}, "
            f"{[list(d.glob('quenlark-handover-*')) for d in temp_dirs]}")
        self.assertEqual(reg_query(UNINSTALL_KEYS, "/s").stdout, keys_before)
        self.assertEqual([p for p in DRIVE_C.glob("users/*/**/Quenlark.lnk")], [])
        added = sorted(set(drive_listing()) - set(drive_before))
        gone = sorted(set(drive_before) - set(drive_listing()))
        self.assertEqual(gone, [])
        self.assertTrue(all(name.endswith("quenlark_shortcut_log.txt") for name in added), added)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
