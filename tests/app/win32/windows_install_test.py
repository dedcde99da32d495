#!/usr/bin/env python3
"""The page's install call as a Windows program under Wine (quenlark-install-client.exe: the
install command through the dispatcher and its worker pool, with the machine's own drive
table, download and extraction) against the local HTTPS server running as a Linux program
on 127.0.0.1. The archive is made by Info-ZIP and signed by minisign. WITH_DRIVE_D runs the
client with D: mapped to a 50 MiB tmpfs, too small for an installation.

usage: windows_install_test.py WINE_RUN WINEPREFIX CLIENT_EXE SERVER_PROGRAM MAKE_CERTS WORK_DIR
                               WITH_DRIVE_D
"""
import json
import random
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "wizard_driver"))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from local_server import LocalServer, archive_route, signature_route  # noqa: E402
from wine_client import sign_with_new_key, windows_path  # noqa: E402

WINE_RUN, WINEPREFIX, CLIENT, SERVER, MAKE_CERTS, WORK, WITH_DRIVE_D = sys.argv[1:8]
WORK = Path(WORK)
INSTALL_DIR = Path(WINEPREFIX) / "drive_c" / "Quenlark"
APP_FILES = {"quenlark-desktop.exe": random.Random(1).randbytes(300_000),
             "readme.txt": b"Quenlark\r\n",
             "data/tools/table.bin": random.Random(2).randbytes(500_000)}



class WindowsInstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        (WORK / "app").mkdir(parents=True)
        cls.certs = WORK / "certs"
        subprocess.run([MAKE_CERTS, str(cls.certs)], check=True)
        for name, data in APP_FILES.items():
            (WORK / "app" / name).parent.mkdir(parents=True, exist_ok=True)
            (WORK / "app" / name).write_bytes(data)
        cls.archive = WORK / "quenlark-desktop.zip"
        subprocess.run(["zip", "-q", "-r", str(cls.archive), "."], cwd=WORK / "app", check=True)
        cls.public_key, cls.signature = sign_with_new_key(cls.archive, WORK)

    def serve(self, name, routes):
        server = LocalServer(SERVER, self.certs, 0, WORK / name, routes)
        self.addCleanup(server.stop)
        return server

    def good_routes(self, **archive):
        return [signature_route(self.signature), archive_route(self.archive, 65536, **archive)]

    # Hosts by name: mbedTLS 2.28 matches a certificate's DNS names only.
    def install(self, language, primary, mirror, drive="C:"):
        shutil.rmtree(INSTALL_DIR, ignore_errors=True)
        runner = [WITH_DRIVE_D, WINEPREFIX] if drive == "D:" else [WINE_RUN, WINEPREFIX]
        args = [*runner, CLIENT, "--drive", drive, "--language", language,
                "--primary", f"localhost:{primary.port}", "--mirror", f"localhost:{mirror.port}",
                "--ca", windows_path(self.certs / "ca.pem"), "--public-key", self.public_key]
        finished = subprocess.run(args, capture_output=True, text=True, timeout=180)
        if "cannot mount a tmpfs" in finished.stderr:
            self.skipTest("no right to mount the small drive D:")
        lines = finished.stdout.strip().splitlines()
        self.assertTrue(lines, f"no outcome line; stderr: {finished.stderr}")
        return json.loads(lines[-1])

    def assert_installed(self, outcome, language):
        self.assertEqual(outcome["reply"], {"ok": True, "value": {
            "success": True, "install_path": "C:\\Quenlark", "error": None}})
        for name, data in APP_FILES.items():
            self.assertEqual((INSTALL_DIR / name).read_bytes(), data, name)
        self.assertEqual((INSTALL_DIR / "install_config.json").read_text(),
                         json.dumps({"installPath": "C:\\Quenlark", "language": language},
                                    separators=(",", ":")))
        self.assertFalse((INSTALL_DIR / "quenlark_download.zip").exists())
        percents = outcome["progress"]
        self.assertEqual(percents[-1], 100)
        self.assertGreater(len(percents), 2)

    def test_installs_from_the_host_its_language_asks_first(self):
        for language, asked_first in (("en", "primary"), ("zh", "mirror")):
            with self.subTest(language):
                hosts = {role: self.serve(f"{language}-{role}", self.good_routes())
                         for role in ("primary", "mirror")}
                outcome = self.install(language, hosts["primary"], hosts["mirror"])
                self.assert_installed(outcome, language)
                other = "mirror" if asked_first == "primary" else "primary"
                self.assertEqual([r["path"] for r in hosts[asked_first].requests()],
                                 ["/quenlark-desktop.zip.minisig", "/quenlark-desktop.zip"])
                self.assertEqual(hosts[other].requests(), [])

    def test_falls_back_to_the_mirror_when_the_primary_answers_404(self):
        primary = self.serve("primary-404", [{"status": 404}])
        mirror = self.serve("mirror", self.good_routes())
        outcome = self.install("en", primary, mirror)
        self.assert_installed(outcome, "en")
        # The primary's 404 for the signature moves on before its archive is asked for.
        self.assertEqual((len(primary.requests()), len(mirror.requests())), (1, 2))

    def test_download_failures_resolve_without_success_and_leave_no_archive(self):
        # A stream that breaks once the archive arrives ends the download: the mirror is not
        # tried. Hosts that both answer 404 end it after both were asked.
        cases = {"stream break": (self.good_routes(break_after=200_000), "Download stream error: ", 0),
                 "both 404": ([{"status": 404}], "Download failed from all sources", 1)}
        for case, (primary_routes, error, mirror_requests) in cases.items():
            with self.subTest(case):
                primary = self.serve(f"failing-{case}", primary_routes)
                mirror = self.serve(f"mirror-{case}", [{"status": 404}] if mirror_requests else self.good_routes())
                outcome = self.install("en", primary, mirror)
                reply = outcome["reply"]
                self.assertTrue(reply["ok"], reply)
                self.assertEqual((reply["value"]["success"], reply["value"]["install_path"]), (False, ""))
                self.assertTrue(reply["value"]["error"].startswith(error), reply)
                self.assertEqual(len(mirror.requests()), mirror_requests)
                self.assertFalse((INSTALL_DIR / "quenlark_download.zip").exists())

    def test_a_drive_without_room_is_refused_before_any_download(self):
        hosts = [self.serve(f"small-drive-{role}", self.good_routes()) for role in ("primary", "mirror")]
        reply = self.install("en", *hosts, drive="D:")["reply"]
        self.assertTrue(reply["ok"], reply)
        self.assertEqual((reply["value"]["success"], reply["value"]["install_path"]), (False, ""))
        self.assertRegex(reply["value"]["error"],
                         r"^Not enough disk space: \d+\.\d MB free, need at least 100 MB$")
        self.assertEqual([host.requests() for host in hosts], [[], []])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
