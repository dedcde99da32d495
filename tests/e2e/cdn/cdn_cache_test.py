#!/usr/bin/env python3
"""Installs through a caching proxy, configured exactly as the README's "Publishing a release"
says: Debian's nginx with TLS, proxy_cache and the slice module is the primary host, between
the quiet installer and the local origin (the download server, which logs every request); the
mirror is the origin itself. Releases are checked, signed and laid out with quenlark-publish.

  1. three installs through an empty cache: the origin sends each slice of the archive and
     the signature once, every install succeeds from the cache;
  2. both purged, and the origin breaks its first answer: the transfer breaks during the
     cache's fill and resumes through the cache;
  3. a new release published by the README's procedure (one rename, both purged): the next
     install gets the new pair;
  4. a newer release with only the archive purged, so the cache holds the old signature and
     the new archive: the cache counts as failed, the mirror serves a sound pair, the install
     succeeds.

usage: cdn_cache_test.py INSTALLER SERVER PUBLISH NGINX README CERTS SIGNING_DIR ORIGIN_PORT
                         CACHE_PORT OUT_DIR"""
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "wizard_driver"))
from installer_session import sandbox_environment  # noqa: E402
from local_server import LocalServer, stop_process  # noqa: E402
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from e2e_test import Checks  # noqa: E402

ARCHIVE, SIGNATURE = "quenlark-desktop.zip", "quenlark-desktop.zip.minisig"
SLICE = 1 << 20
PAYLOAD = SLICE * 5 // 2  # three slices
ORIGIN_NAME = "origin.quenlark.example"  # the Host the cache sends; the mirror's is localhost
INSTALLS = 3


class Env:
    def __init__(self, argv):
        (installer, server, publish, nginx, readme, certs, signing, origin_port, cache_port,
         out) = argv
        self.installer, self.server, self.publish = Path(installer), Path(server), Path(publish)
        self.nginx, self.readme, self.certs = Path(nginx), Path(readme), Path(certs)
        self.secret_key = Path(signing) / "publisher.key"
        self.public_key = next(line for line in (Path(signing) / "publisher.pub").read_text().splitlines()
                               if line.startswith("RW"))
        self.origin_port, self.cache_port = int(origin_port), int(cache_port)
        self.out = Path(out)
        shutil.rmtree(self.out, ignore_errors=True)
        self.site = self.out / "origin"  # the origin's document root: one folder per release
        self.site.mkdir(parents=True)


def publish(env, checks, release):
    """Makes release RELEASE (an archive of three slices) and prepares it as the README says:
    check, sign against the installer's keys, lay out under the served names."""
    build = env.out / "build" / release
    build.mkdir(parents=True)
    archive = build / f"quenlark-{release}.zip"
    with zipfile.ZipFile(archive, "w") as zip_file:
        info = zipfile.ZipInfo("quenlark/quenlark-desktop.exe")
        info.external_attr = 0o755 << 16
        zip_file.writestr(info, f"#!/bin/sh\necho {release}\n")
        zip_file.writestr("quenlark/payload.bin", os.urandom(PAYLOAD))
    for command in (["check", archive],
                    ["sign", archive, "--key", env.secret_key, "--public-keys", env.public_key],
                    ["layout", archive, f"{archive}.minisig", env.site / release]):
        if command[0] == "layout":
            (env.site / release).mkdir()
        ran = subprocess.run([str(env.publish), *map(str, command)], capture_output=True, text=True)
        checks.expect(f"quenlark-publish {command[0]} {release}", ran.returncode == 0, ran.stderr)


def switch_to(env, release):
    """The README's one rename: the origin's `current` link moves to the release's folder."""
    staged = env.site / "current.next"
    staged.unlink(missing_ok=True)
    staged.symlink_to(release)
    os.replace(staged, env.site / "current")


class Origin:
    """The download server serving `current`; its ETag names the release, as a real origin's
    validator changes with the file. `break_first` breaks its first archive answer."""

    def __init__(self, env, release, break_first=False):
        current = env.site / "current"
        archive = {"path": "/" + ARCHIVE, "file": str(current / ARCHIVE), "ranges": True,
                   "etags": [f'"{release}"']}
        if break_first:
            archive.update(break_after=SLICE // 3, break_times=1)
        signature = {"path": "/" + SIGNATURE, "file": str(current / SIGNATURE),
                     "etags": [f'"{release}-sig"']}
        self.server = LocalServer(env.server, env.certs, env.origin_port, env.out / "origin-log" / release,
                                  [archive, signature])

    def fills(self, path):
        """The cache's requests for PATH: their Range headers, in order."""
        return [r["headers"].get("range", "") for r in self.server.requests()
                if r["host"].split(":")[0] == ORIGIN_NAME and r["path"] == path]

    def mirror_requests(self):
        return [r["path"] for r in self.server.requests() if r["host"].split(":")[0] == "localhost"]

    def stop(self):
        self.server.stop()


def readme_block(readme):
    """The nginx block of the README's publishing section, as it stands."""
    section = readme.read_text().split("## Publishing a release", 1)[1].split("\n## ", 1)[0]
    return re.search(r"```nginx\n(.*?)```", section, re.S).group(1)


class Cache:
    """nginx with the README's block, the test's ports, paths and origin put in."""

    def __init__(self, env, checks):
        self.dir = env.out / "cache"
        self.store = self.dir / "store"
        self.store.mkdir(parents=True)
        block = readme_block(env.readme)
        for readme_value, ours in {
            "/var/cache/nginx/quenlark": str(self.store),
            f"server {ORIGIN_NAME}:443;": f"server 127.0.0.1:{env.origin_port};",
            "proxy_ssl_name origin.quenlark.example;": "proxy_ssl_name localhost;",
            "listen 443 ssl;": f"listen 127.0.0.1:{env.cache_port} ssl;",
            "/etc/ssl/quenlark/download.pem": str(env.certs / "server.pem"),
            "/etc/ssl/quenlark/download.key": str(env.certs / "server.key"),
            "/etc/ssl/certs/ca-certificates.crt": str(env.certs / "ca.pem"),
        }.items():
            checks.expect(f"the README's block holds {readme_value}", readme_value in block)
            block = block.replace(readme_value, ours)
        temp = self.dir / "temp"
        temp.mkdir()
        user = "user root;\n" if os.geteuid() == 0 else ""
        (self.dir / "nginx.conf").write_text(
            f"{user}daemon off;\nworker_processes 1;\npid {self.dir}/nginx.pid;\n"
            f"error_log {self.dir}/error.log info;\nevents {{}}\nhttp {{\n"
            f"log_format cache escape=none '$request_uri $http_range $http_if_range $status $upstream_cache_status';\n"
            f"access_log {self.dir}/access.log cache;\n"
            + "".join(f"{kind}_temp_path {temp}/{kind};\n"
                      for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
            + block + "}\n")
        self.process = subprocess.Popen([str(env.nginx), "-p", str(self.dir), "-c", str(self.dir / "nginx.conf")],
                                        stdout=subprocess.DEVNULL, stderr=open(self.dir / "stderr", "w"))
        deadline = time.monotonic() + 15
        while not self.listening(env.cache_port):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"nginx did not start: {(self.dir / 'stderr').read_text()}"
                                   f"{(self.dir / 'error.log').read_text() if (self.dir / 'error.log').exists() else ''}")
            time.sleep(0.05)

    @staticmethod
    def listening(port):
        with socket.socket() as probe:
            return probe.connect_ex(("127.0.0.1", port)) == 0

    def purge(self, pattern):
        """The README's purge (grep the KEY lines, delete those entries) with PATTERN."""
        found = subprocess.run(["grep", "-rlZ", "--text", pattern, str(self.store)], capture_output=True)
        for entry in found.stdout.split(b"\0"):
            if entry:
                os.remove(entry)

    def access_log(self):
        return (self.dir / "access.log").read_text().splitlines()

    def archive_lines(self):
        """The installers' requests for the archive, as the cache logged them."""
        return [line for line in self.access_log() if line.split("?")[0] == "/" + ARCHIVE]

    def stop(self):
        stop_process(self.process)


README_PURGE = r"^KEY: https.*/quenlark-desktop\.zip"
ARCHIVE_ONLY = r"^KEY: https.*/quenlark-desktop\.zipbytes="


def install(env, name):
    """A quiet install in a fresh sandbox home; gives the run and the installed program's text."""
    work = env.out / "installs" / name
    home, runtime = work / "home", work / "run"
    home.mkdir(parents=True)
    runtime.mkdir(mode=0o700)
    ran = subprocess.run([str(env.installer), "--quiet", "--no-desktop-shortcut"],
                         env=sandbox_environment(home, runtime), capture_output=True, text=True, timeout=300)
    program = home / "Quenlark" / "quenlark" / "quenlark-desktop.exe"
    return ran, program.read_text() if program.exists() else ""


def expect_installed(checks, ran, text, release, what):
    checks.expect(f"{what}: the install succeeds", ran.returncode == 0, ran.stderr)
    checks.expect(f"{what}: it installed {release}", text == f"#!/bin/sh\necho {release}\n", text)


def slice_ranges():
    return [f"bytes={first}-{first + SLICE - 1}" for first in range(0, PAYLOAD + SLICE, SLICE)]


def run(env, checks):
    for release in ("r1", "r2", "r3"):
        publish(env, checks, release)
    switch_to(env, "r1")
    origin = Origin(env, "r1")
    cache = Cache(env, checks)
    try:
        # 1. Installs through an empty cache.
        for number in range(INSTALLS):
            ran, text = install(env, f"many-{number}")
            expect_installed(checks, ran, text, "r1", f"install {number + 1} of {INSTALLS}")
        archive_fills = origin.fills("/" + ARCHIVE)
        slices = (os.path.getsize(env.site / "r1" / ARCHIVE) + SLICE - 1) // SLICE
        checks.expect(f"the origin sent each of the {slices} slices once",
                      sorted(archive_fills) == sorted(slice_ranges()[:slices]), archive_fills)
        checks.expect("the origin sent the signature once", len(origin.fills("/" + SIGNATURE)) == 1,
                      origin.fills("/" + SIGNATURE))
        checks.expect("no install needed the mirror", origin.mirror_requests() == [], origin.mirror_requests())
        hits = [line for line in cache.archive_lines() if line.endswith(" HIT")]
        checks.expect("the later installs were served from the cache", len(hits) >= INSTALLS - 1, cache.access_log())

        # 2. A fill that breaks: the installer resumes through the cache.
        origin.stop()
        origin = Origin(env, "r1", break_first=True)
        cache.purge(README_PURGE)
        ran, text = install(env, "broken")
        expect_installed(checks, ran, text, "r1", "a transfer broken during the fill")
        resumed = [line for line in cache.archive_lines() if re.search(r' bytes=\d+- "r1" 206 ', line)]
        checks.expect("the installer resumed from the cache with If-Range (a 206)", resumed, cache.access_log())
        checks.expect("the broken slice was filled again from the origin",
                      origin.fills("/" + ARCHIVE).count(slice_ranges()[0]) == 2, origin.fills("/" + ARCHIVE))
        checks.expect("the resume stayed on the cache", origin.mirror_requests() == [], origin.mirror_requests())

        # 3. A new release by the README's procedure.
        switch_to(env, "r2")
        origin.stop()
        origin = Origin(env, "r2")
        cache.purge(README_PURGE)
        ran, text = install(env, "new-release")
        expect_installed(checks, ran, text, "r2", "after publishing r2")
        checks.expect("the new release came through the cache", origin.mirror_requests() == [] and
                      len(origin.fills("/" + SIGNATURE)) == 1, origin.server.requests())

        # 4. The mismatched pair: old signature, new archive in the cache.
        switch_to(env, "r3")
        origin.stop()
        origin = Origin(env, "r3")
        cache.purge(ARCHIVE_ONLY)
        ran, text = install(env, "mismatched-pair")
        expect_installed(checks, ran, text, "r3", "with r2's signature and r3's archive in the cache")
        checks.expect("the cache's archive (r3) was fetched and refused: the mirror was asked for both",
                      origin.fills("/" + ARCHIVE) and origin.mirror_requests() == ["/" + SIGNATURE, "/" + ARCHIVE],
                      origin.server.requests())
        checks.expect("the cache still had r2's signature (not fetched again)", origin.fills("/" + SIGNATURE) == [])
    finally:
        cache.stop()
        origin.stop()


def main(argv):
    env = Env(argv)
    checks = Checks("cdn_cache")
    run(env, checks)
    if checks.failed:
        print("FAILED:\n  " + "\n  ".join(checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
