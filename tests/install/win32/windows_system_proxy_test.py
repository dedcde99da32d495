#!/usr/bin/env python3
"""The download's system proxy on Windows, whole, under Wine: the user's Internet settings
written into a prefix of this test's own registry (as Windows stores them), read through
WinHTTP by the download client, with real proxies on 127.0.0.1 whose logs show what passed
through them. A proxy configuration script is served by a plain-HTTP local server.

usage: windows_system_proxy_test.py WINE_RUN CLIENT_EXE SERVER_PROGRAM PROXY_PROGRAM MAKE_CERTS WORK_DIR
"""
import json
import os
import struct
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "wizard_driver"))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from local_server import LocalProxy, LocalServer, fresh_work_dir  # noqa: E402
from wine_client import windows_path  # noqa: E402

WINE_RUN, CLIENT, SERVER, PROXY, MAKE_CERTS, WORK = sys.argv[1:7]
WORK = Path(WORK)
# Its own prefix: settings written here must not reach the other suites' downloads.
PREFIX = WORK / "wineprefix"
PROXY_VARIABLES = ("https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy",
                   "HTTP_PROXY", "no_proxy", "NO_PROXY")
CONNECTIONS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"
# The flags of DefaultConnectionSettings.
DIRECT, MANUAL, SCRIPT, DETECT = 1, 2, 4, 8


def connection_settings(flags, proxy="", bypass="", script=""):
    """The registry value in which Windows keeps the user's proxy settings: a version, a
    counter, the flags, then three counted strings."""
    value = struct.pack("<III", 0x46, 0, flags)
    for text in (proxy, bypass, script):
        value += struct.pack("<I", len(text)) + text.encode("ascii")
    return value + bytes(32)


class WindowsSystemProxy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = fresh_work_dir(WORK, MAKE_CERTS)
        cls.primary = LocalServer(SERVER, cls.certs, 0, WORK / "primary", [{"body_size": 1000}])
        cls.mirror = LocalServer(SERVER, cls.certs, 0, WORK / "mirror", [{"body_size": 2000}])
        # Only the primary meets the proxy that wants a user; everything else goes direct.
        script = ('function FindProxyForURL(url, host) {\n'
                  f'  if (url.indexOf(":{cls.primary.port}/") >= 0) return "PROXY {{gate}}";\n'
                  '  return "DIRECT";\n}\n')
        cls.tunnel = LocalProxy(PROXY, WORK / "tunnel")
        cls.gate = LocalProxy(PROXY, WORK / "gate", demand_credentials=True)
        cls.scripts = LocalServer(SERVER, None, 0, WORK / "scripts", [
            {"path": "/proxy.pac", "body": script.replace("{gate}", cls.gate.address)}])
        cls.servers = (cls.scripts, cls.gate, cls.tunnel, cls.mirror, cls.primary)

    @classmethod
    def tearDownClass(cls):
        for process in cls.servers:
            process.stop()

    def wine(self, *args, environment=None):
        return subprocess.run([WINE_RUN, str(PREFIX), *args], env=environment,
                              capture_output=True, text=True, timeout=300)

    def set_settings(self, value):
        done = self.wine("reg", "add", CONNECTIONS, "/v", "DefaultConnectionSettings",
                         "/t", "REG_BINARY", "/d", value.hex(), "/f")
        self.assertEqual(done.returncode, 0, done.stderr)

    def download(self, settings, variables=None):
        """Runs the client with these settings; gives its outcome, the ports each proxy was
        asked for, the servers that were asked, and what arrived."""
        self.set_settings(settings)
        seen = (len(self.tunnel.targets()), len(self.gate.targets()))
        asked_before = (len(self.primary.requests()), len(self.mirror.requests()))
        out = WORK / "quenlark_download.zip"
        out.unlink(missing_ok=True)
        environment = {key: value for key, value in os.environ.items() if key not in PROXY_VARIABLES}
        environment.update(variables or {})
        # Host names: mbedTLS matches a certificate's DNS names only.
        finished = self.wine(
            CLIENT, "--out", windows_path(out), "--primary", f"localhost:{self.primary.port}",
            "--mirror", f"localhost:{self.mirror.port}", "--ca", windows_path(self.certs / "ca.pem"),
            "--signatures", "off", environment=environment)
        lines = finished.stdout.strip().splitlines()
        self.assertTrue(lines, f"no outcome line; stderr: {finished.stderr}")
        ports = lambda targets: [int(target.rsplit(":", 1)[1]) for target in targets]  # noqa: E731
        asked = [name for name, server, before in (("primary", self.primary, asked_before[0]),
                                                   ("mirror", self.mirror, asked_before[1]))
                 if len(server.requests()) > before]
        return (json.loads(lines[-1]), ports(self.tunnel.targets()[seen[0]:]),
                ports(self.gate.targets()[seen[1]:]), asked,
                out.read_bytes() if out.exists() else None)

    def assert_complete(self, outcome, data, size):
        self.assertEqual(outcome["outcome"], "complete", outcome)
        self.assertEqual(len(data), size)

    def test_manual_proxy_carries_the_request(self):
        outcome, tunnelled, gated, asked, data = self.download(
            connection_settings(MANUAL, self.tunnel.address))
        self.assertEqual((tunnelled, gated, asked), ([self.primary.port], [], ["primary"]))
        self.assert_complete(outcome, data, 1000)

    def test_bypass_list_and_direct_settings_go_direct(self):
        for name, settings in [
                ("bypass", connection_settings(MANUAL, self.tunnel.address, "other.test;<local>")),
                ("direct", connection_settings(DIRECT, self.tunnel.address))]:
            with self.subTest(name):
                outcome, tunnelled, gated, asked, data = self.download(settings)
                self.assertEqual((tunnelled, gated, asked), ([], [], ["primary"]))
                self.assert_complete(outcome, data, 1000)

    # The script sends the primary to the proxy that wants a user: that source ends there,
    # and the mirror, direct, serves.
    def test_configuration_script_and_a_proxy_wanting_credentials(self):
        script = f"http://127.0.0.1:{self.scripts.port}/proxy.pac"
        outcome, tunnelled, gated, asked, data = self.download(
            connection_settings(DIRECT | SCRIPT, script=script))
        self.assertEqual((tunnelled, gated, asked), ([], [self.primary.port], ["mirror"]))
        self.assert_complete(outcome, data, 2000)
        self.assertIn("/proxy.pac", [request["path"] for request in self.scripts.requests()])

    # A proxy that cannot be reached gives way to the next of the list, as in browsers. (Wine's
    # WinHTTP hands over only the first proxy of a configuration script's list, so the script's
    # list is tried by the Linux suite and by the list rules' unit rows.)
    def test_proxy_lists_are_tried_in_order(self):
        outcome, tunnelled, gated, asked, data = self.download(
            connection_settings(MANUAL, f"127.0.0.1:1;{self.tunnel.address}"))
        self.assertEqual((tunnelled, gated, asked), ([self.primary.port], [], ["primary"]))
        self.assert_complete(outcome, data, 1000)

    # Nothing answers detection here: the manual proxy serves, as on Windows.
    def test_failed_detection_falls_back_to_the_manual_proxy(self):
        outcome, tunnelled, gated, asked, data = self.download(
            connection_settings(MANUAL | DETECT, self.tunnel.address))
        self.assertEqual((tunnelled, gated, asked), ([self.primary.port], [], ["primary"]))
        self.assert_complete(outcome, data, 1000)

    def test_proxy_variables_come_first(self):
        outcome, tunnelled, gated, asked, data = self.download(
            connection_settings(MANUAL, self.gate.address),
            {"HTTPS_PROXY": f"http://{self.tunnel.address}"})
        self.assertEqual((tunnelled, gated, asked), ([self.primary.port], [], ["primary"]))
        self.assert_complete(outcome, data, 1000)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
