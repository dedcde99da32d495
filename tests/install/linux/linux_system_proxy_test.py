#!/usr/bin/env python3
"""The download's system proxy on Linux, whole: the desktop's setting made through GSettings
(in a private keyfile backend, as a GNOME session keeps it), read through GLib's resolver by
the download client, with real proxies on 127.0.0.1 whose logs show what passed through them.

usage: linux_system_proxy_test.py CLIENT SERVER_PROGRAM PROXY_PROGRAM MAKE_CERTS WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "wizard_driver"))
from local_server import LocalProxy, LocalServer, fresh_work_dir  # noqa: E402

CLIENT, SERVER, PROXY, MAKE_CERTS, WORK = sys.argv[1:6]
WORK = Path(WORK)
PROXY_VARIABLES = ("https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy",
                   "HTTP_PROXY", "no_proxy", "NO_PROXY", "GIO_USE_PROXY_RESOLVER")
PRIMARY, MIRROR = "127.0.0.1", "localhost"
SIZES = {PRIMARY: 1000, MIRROR: 2000}


class LinuxSystemProxy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = fresh_work_dir(WORK, MAKE_CERTS)
        routes = [{"host": host, "body_size": size} for host, size in SIZES.items()]
        cls.server = LocalServer(SERVER, cls.certs, 0, WORK / "server", routes)
        cls.tunnel = LocalProxy(PROXY, WORK / "tunnel")
        cls.gate = LocalProxy(PROXY, WORK / "gate", demand_credentials=True)

    @classmethod
    def tearDownClass(cls):
        for process in (cls.gate, cls.tunnel, cls.server):
            process.stop()

    # GLib reads the GNOME settings only inside a GNOME session (elsewhere it asks libproxy),
    # and a keyfile backend keeps them in a private folder instead of the user's dconf.
    def desktop(self, mode, proxy=None, ignore=(), socks=None):
        config = WORK / "config" / self.id().rsplit(".", 1)[-1]
        shutil.rmtree(config, ignore_errors=True)
        config.mkdir(parents=True)
        environment = {key: value for key, value in os.environ.items() if key not in PROXY_VARIABLES}
        environment.update(GSETTINGS_BACKEND="keyfile", XDG_CONFIG_HOME=str(config),
                           XDG_CURRENT_DESKTOP="GNOME")
        settings = [("org.gnome.system.proxy", "mode", mode),
                    ("org.gnome.system.proxy", "ignore-hosts", json.dumps(list(ignore)))]
        if proxy:
            settings += [("org.gnome.system.proxy.https", "host", "127.0.0.1"),
                         ("org.gnome.system.proxy.https", "port", str(proxy.port))]
        if socks:
            settings += [("org.gnome.system.proxy.socks", "host", "127.0.0.1"),
                         ("org.gnome.system.proxy.socks", "port", str(socks.port))]
        for schema, key, value in settings:
            subprocess.run(["gsettings", "set", schema, key, value], env=environment, check=True)
        return environment

    def download(self, environment, primary=PRIMARY):
        """Runs the client; gives its outcome, the hosts each proxy was asked for, the hosts
        the server was asked by, and what arrived."""
        seen = (len(self.tunnel.targets()), len(self.gate.targets()), len(self.server.requests()))
        out = WORK / "quenlark_download.zip"
        out.unlink(missing_ok=True)
        port = self.server.port
        finished = subprocess.run(
            [CLIENT, "--out", str(out), "--primary", f"{primary}:{port}", "--mirror", f"{MIRROR}:{port}",
             "--ca", str(self.certs / "ca.pem"), "--signatures", "off"],
            env=environment, capture_output=True, text=True, timeout=120)
        lines = finished.stdout.strip().splitlines()
        self.assertTrue(lines, f"no outcome line; stderr: {finished.stderr}")
        hosts = lambda targets: [target.rsplit(":", 1)[0] for target in targets]  # noqa: E731
        return (json.loads(lines[-1]), hosts(self.tunnel.targets()[seen[0]:]),
                hosts(self.gate.targets()[seen[1]:]),
                [request["host"].rsplit(":", 1)[0] for request in self.server.requests()[seen[2]:]],
                out.read_bytes() if out.exists() else None)

    def assert_arrived_from(self, outcome, data, host):
        self.assertEqual(outcome["outcome"], "complete", outcome)
        self.assertEqual(len(data), SIZES[host])

    def test_manual_proxy_carries_the_request(self):
        outcome, tunnelled, gated, asked, data = self.download(self.desktop("manual", self.tunnel))
        self.assertEqual((tunnelled, gated, asked), ([PRIMARY], [], [PRIMARY]))
        self.assert_arrived_from(outcome, data, PRIMARY)

    def test_ignored_hosts_and_mode_none_go_direct(self):
        for name, environment in [
                ("ignored", self.desktop("manual", self.tunnel, ignore=["localhost", "127.0.0.0/8"])),
                ("none", self.desktop("none", self.tunnel))]:
            with self.subTest(name):
                outcome, tunnelled, gated, asked, data = self.download(environment)
                self.assertEqual((tunnelled, gated, asked), ([], [], [PRIMARY]))
                self.assert_arrived_from(outcome, data, PRIMARY)

    # The mirror is on the ignore list, so only the primary meets the proxy that wants a user.
    def test_proxy_wanting_credentials_ends_that_source_only(self):
        outcome, tunnelled, gated, asked, data = self.download(
            self.desktop("manual", self.gate, ignore=[MIRROR]))
        self.assertEqual((tunnelled, gated, asked), ([], [PRIMARY], [MIRROR]))
        self.assert_arrived_from(outcome, data, MIRROR)

    # The desktop's SOCKS proxy is handed the host name, as GLib's own clients hand it: the
    # proxy's log shows "localhost", not an address the installer resolved itself.
    def test_socks_proxy_resolves_names_at_the_proxy(self):
        outcome, tunnelled, gated, asked, data = self.download(
            self.desktop("manual", socks=self.tunnel), primary=MIRROR)
        self.assertEqual((tunnelled, gated, asked), ([MIRROR], [], [MIRROR]))
        self.assert_arrived_from(outcome, data, MIRROR)

    def test_proxy_variables_come_first(self):
        environment = self.desktop("manual", self.gate)
        environment["HTTPS_PROXY"] = f"http://{self.tunnel.address}"
        outcome, tunnelled, gated, asked, data = self.download(environment)
        self.assertEqual((tunnelled, gated, asked), ([PRIMARY], [], [PRIMARY]))
        self.assert_arrived_from(outcome, data, PRIMARY)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
