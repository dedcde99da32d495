#!/usr/bin/env python3
"""A full disk under Wine, at each stage: the download step (quenlark-download-client.exe) and
the extraction step (quenlark-extract.exe) writing to D:, which tests/platform/win32/with_drive_d
maps to a fresh 50 MiB tmpfs for each run. Before the body or the unpacking, the stated size is
checked against GetDiskFreeSpaceExW; a write that finds the disk full (ERROR_DISK_FULL) is said
as a full disk too, and leaves no temporary archive behind.

usage: windows_disk_full_test.py WITH_DRIVE_D PREFIX DOWNLOAD_CLIENT_EXE EXTRACT_EXE
                                 SERVER_PROGRAM MAKE_CERTS WORK_DIR
"""
import json
import subprocess
import sys
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "wizard_driver"))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from local_server import LocalServer, signature_route  # noqa: E402
from wine_client import fresh_work_with_certs, sign_with_new_key, windows_path  # noqa: E402

WITH_DRIVE_D, PREFIX, CLIENT, EXTRACT, SERVER, MAKE_CERTS, WORK = sys.argv[1:8]
WORK = Path(WORK)
MIB = 1 << 20
# Where the runs write on D:; made by the run itself (the drive is new each time).
ARCHIVE_ON_D = "D:\\quenlark_download.zip"
NO_ROOM = "Not enough disk space: "


def on_drive_d(command):
    """Runs the cmd COMMAND under Wine with D: mapped to a new 50 MiB tmpfs, then reports
    whether the temporary archive is on D: (the drive is gone once the run ends); skips where
    no tmpfs can be mounted. Gives the output's lines before that report, and the report."""
    script = f"{command} & if exist {ARCHIVE_ON_D} (echo LEFT) else (echo GONE)"
    finished = subprocess.run([WITH_DRIVE_D, PREFIX, "cmd", "/c", script],
                              capture_output=True, text=True, timeout=900)
    if "cannot mount a tmpfs" in finished.stderr:
        raise unittest.SkipTest("no tmpfs can be mounted here")
    lines = finished.stdout.strip().splitlines()
    if not lines or lines[-1] not in ("LEFT", "GONE"):
        raise AssertionError(f"the run did not finish: {finished.stdout} {finished.stderr}")
    return lines[:-1], lines[-1] == "LEFT"


class WindowsDiskFull(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        (cls.certs,) = fresh_work_with_certs(WORK, MAKE_CERTS, "certs")
        # Its signature is sound, so the archive is asked for; the disk fills long before the
        # bytes could be compared with it.
        signed = WORK / "quenlark-desktop.zip"
        signed.write_bytes(b"signed bytes")
        cls.public_key, cls.signature = sign_with_new_key(signed, WORK)

    def download(self, name, route):
        server = LocalServer(SERVER, self.certs, 0, WORK / name, [route, signature_route(self.signature)])
        self.addCleanup(server.stop)
        lines, left = on_drive_d(
            f"{windows_path(CLIENT)} --out {ARCHIVE_ON_D} --public-key {self.public_key}"
            f" --primary localhost:{server.port} --mirror localhost:{server.port}"
            f" --ca {windows_path(self.certs / 'ca.pem')}")
        self.assertTrue(lines and lines[-1].startswith("{"), lines)
        return json.loads(lines[-1]), left, [r["path"] for r in server.requests()]

    def test_download_longer_than_the_free_space_is_refused_before_its_body(self):
        outcome, left, asked = self.download("content-length", {"body_size": 60 * MIB})
        self.assertEqual(outcome["outcome"], "soft", outcome)
        self.assertEqual(outcome["message"], NO_ROOM + "50.0 MB free, need at least 60 MB")
        self.assertEqual(outcome["events"], 0)
        self.assertFalse(left)
        self.assertEqual(asked, ["/quenlark-desktop.zip.minisig", "/quenlark-desktop.zip"])

    def test_disk_that_fills_during_the_download(self):
        outcome, left, asked = self.download(
            "chunked", {"body_size": 60 * MIB, "framing": "chunked", "chunks": [MIB]})
        self.assertEqual(outcome["outcome"], "soft", outcome)
        self.assertTrue(outcome["message"].startswith(NO_ROOM), outcome)
        self.assertNotIn("MB free", outcome["message"])
        self.assertFalse(left, "a half-written temporary archive was left")
        self.assertEqual(asked, ["/quenlark-desktop.zip.minisig", "/quenlark-desktop.zip"])

    def extract(self, name, entries):
        """Writes a Deflate archive of ENTRIES (name, size in zero bytes), copies it to D: and
        unpacks it into D:'s root, where the free space is asked; gives the step's message."""
        archive = WORK / f"{name}.zip"
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
            for entry, size in entries:
                out.writestr(entry, bytes(size))
        lines, left = on_drive_d(f"copy {windows_path(archive)} {ARCHIVE_ON_D} >NUL"
                                 f" & {windows_path(EXTRACT)} {ARCHIVE_ON_D} D:\\ 2>&1")
        self.assertTrue(left, "a failed extraction keeps the archive")
        return lines[-1] if lines else ""

    def test_archive_larger_unpacked_than_the_free_space_is_refused_before_unpacking(self):
        message = self.extract("stated", [("quenlark-desktop.exe", 1000), ("data.bin", 60 * MIB)])
        # The drive also holds the label file; the archive beside the files counts as room, as
        # it goes once they are out, and its bytes count in the need.
        self.assertRegex(message, "^" + NO_ROOM + r"50\.0 MB free, need at least 61 MB$")

    def test_disk_that_fills_during_the_extraction(self):
        # 7,000 files of one byte past a page: 28 MB as stated, two pages each on the tmpfs.
        files = [(f"d{i // 500:02}/f{i:05}.bin", 4097) for i in range(7000)]
        message = self.extract("pages", [("quenlark-desktop.exe", 1000)] + files)
        self.assertTrue(message.startswith(NO_ROOM), message)
        self.assertNotIn("MB free", message)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
