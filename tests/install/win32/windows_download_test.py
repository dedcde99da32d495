#!/usr/bin/env python3
"""The download step as a Windows program under Wine (quenlark-download-client.exe) against the
local HTTPS server running as a Linux program on 127.0.0.1: a good signed download, the primary
host answering 404 and the mirror serving, and servers whose certificate no trusted root
signed, which must be refused before any request is sent.

usage: windows_download_test.py WINE_RUN WINEPREFIX CLIENT_EXE SERVER_PROGRAM MAKE_CERTS WORK_DIR
"""
import json
import random
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "wizard_driver"))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from local_server import LocalServer, signature_route  # noqa: E402
from wine_client import fresh_work_with_certs, sign_with_new_key, windows_path  # noqa: E402

WINE_RUN, WINEPREFIX, CLIENT, SERVER, MAKE_CERTS, WORK = sys.argv[1:7]
WORK = Path(WORK)



class WindowsDownload(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs, cls.other_certs = fresh_work_with_certs(WORK, MAKE_CERTS, "certs", "other-certs")
        # Signed as a publisher would, by a key pair made here and handed to the client.
        cls.archive = WORK / "quenlark-desktop.zip"
        cls.archive.write_bytes(random.Random(3).randbytes(700_000))
        cls.public_key, cls.signature = sign_with_new_key(cls.archive, WORK)

    def serve(self, name, routes, certs=None):
        server = LocalServer(SERVER, certs or self.certs, 0, WORK / name, routes)
        self.addCleanup(server.stop)
        return server

    # Hosts by name: mbedTLS 2.28 matches a certificate's DNS names only, so an address such
    # as 127.0.0.1 would never verify.
    def download(self, name, primary, ca, mirror=None):
        out = WORK / name / "quenlark_download.zip"
        out.parent.mkdir(parents=True, exist_ok=True)
        args = [WINE_RUN, WINEPREFIX, CLIENT, "--out", windows_path(out), "--public-key", self.public_key,
                "--primary", f"localhost:{primary.port}",
                "--mirror", f"localhost:{(mirror or primary).port}"]
        if ca is not None:
            args += ["--ca", windows_path(ca)]
        finished = subprocess.run(args, capture_output=True, text=True, timeout=120)
        lines = finished.stdout.strip().splitlines()
        self.assertTrue(lines, f"no outcome line; stderr: {finished.stderr}")
        return json.loads(lines[-1]), out

    def test_good_download_arrives_whole(self):
        server = self.serve("good", [{"file": str(self.archive), "chunks": [65536]}, signature_route(self.signature)])
        outcome, out = self.download("good", server, self.certs / "ca.pem")
        self.assertEqual(outcome["outcome"], "complete", outcome)
        self.assertEqual(outcome["last_percent"], 100)
        self.assertGreater(outcome["events"], 2)
        self.assertEqual(out.read_bytes(), self.archive.read_bytes())
        self.assertEqual([r["path"] for r in server.requests()],
                         ["/quenlark-desktop.zip.minisig", "/quenlark-desktop.zip"])

    def test_primary_404_falls_back_to_the_mirror(self):
        primary = self.serve("primary-404", [{"status": 404}])
        mirror = self.serve("mirror", [{"file": str(self.archive)}, signature_route(self.signature)])
        outcome, out = self.download("fallback", primary, self.certs / "ca.pem", mirror)
        self.assertEqual(outcome["outcome"], "complete", outcome)
        self.assertEqual(out.read_bytes(), self.archive.read_bytes())
        # The primary's 404 for the signature moves on before its archive is asked for.
        self.assertEqual((len(primary.requests()), len(mirror.requests())), (1, 2))

    def test_untrusted_certificate_is_refused(self):
        # Signed by a CA the client was not given, and by one it was not given at all
        # (only the compiled-in public roots).
        for case, ca in (("other-ca", self.other_certs / "ca.pem"), ("public-roots-only", None)):
            with self.subTest(case):
                server = self.serve(case, [{"file": str(self.archive)}, signature_route(self.signature)])
                outcome, out = self.download(case, server, ca)
                self.assertEqual(outcome["outcome"], "soft", outcome)
                self.assertEqual(outcome["message"], "Download failed from all sources")
                self.assertFalse(out.exists())
                self.assertEqual(server.requests(), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
