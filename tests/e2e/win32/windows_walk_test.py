#!/usr/bin/env python3
"""The Windows installer's wizard end to end under Wine, its page running in a real (headless)
Chromium: the installer finds the Chromium-backed stand-in runtime through the machine's
policy; the relay carries its web view's calls out in Chromium; the walk acts as a user on the
page through the same relay (clicks and keys where a user presses them) and reads the page's
own record for its timings. One Wine prefix and one Chromium for every walk. Both hosts are
localhost, each on a port and a server of its own; every archive is signed.

usage: windows_walk_test.py INSTALLER.exe RUNTIME.dll SERVER ARCHIVE CERTS SIGNING_KEY PORT
                            MIRROR_PORT OUT_DIR SHOTS_DIR [CASE...]"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import zipfile
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tools" / "wizard_driver"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from e2e_test import Checks, sign_archive_and_another, small_drive  # noqa: E402
from installer_session import DriveFailure, InstallerSession, PageUnreadable  # noqa: E402
from local_server import LocalServer, archive_route, signature_route, stop_process  # noqa: E402
from wizard_walk import TEXTS, Walk, finish, no_room_then_back, to_progress_step, watch_install  # noqa: E402

WINE_RUN = ROOT / "scripts" / "windows" / "wine_run"
AT_DPI = ROOT / "tests" / "shell" / "win32" / "at_dpi"
RELAY = ROOT / "tests" / "shell" / "win32" / "chromium_runtime" / "relay.mjs"
POLICY = r"HKLM\Software\Policies\Microsoft\Edge\WebView2\BrowserExecutableFolder"
FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"


@dataclass
class Case:
    name: str
    language: str
    primary: str                 # what each host serves: "archive", "slow", "404", "stalled", "tampered"
    mirror: str
    dpi: int = 96
    server_late: bool = False    # no server until the failure shows; Retry after they start
    retry_with: str = ""         # after the failure shows, both hosts serve so; then Retry
    close_midway: bool = False   # the close button while the download runs
    first_port: str = "primary"
    full_checks: bool = False
    shots: str = ""              # a folder under SHOTS_DIR for this walk's screenshots
    small_drive: str = ""        # a tmpfs of this size as D:, chosen instead of C:


CASES = [
    Case("english_full_walk", "en", "slow", "slow", full_checks=True, shots="96dpi"),
    Case("english_full_walk_144_dpi", "en", "slow", "slow", dpi=144, full_checks=True, shots="144dpi"),
    Case("chinese_mirror_first", "zh", "archive", "archive", first_port="mirror"),
    Case("primary_404_mirror_serves", "en", "404", "archive"),
    Case("both_hosts_down_then_retry", "en", "archive", "archive", server_late=True),
    Case("close_during_download", "en", "stalled", "stalled", close_midway=True),
    Case("tampered_on_both_then_retry", "en", "tampered", "tampered", retry_with="archive"),
    Case("drive_without_room", "zh", "archive", "archive", small_drive="64m"),
]


class RelayError(Exception):
    pass


class Relay:
    """relay.mjs with its one Chromium, and this test's driver connection to it."""

    def __init__(self, work):
        port_file = work / "relay.port"
        port_file.unlink(missing_ok=True)
        self.errors = work / "relay.err"
        with open(self.errors, "w") as errors:
            self.process = subprocess.Popen(["node", str(RELAY), str(port_file)],
                                            stdout=subprocess.DEVNULL, stderr=errors)
        deadline = time.monotonic() + 60
        while not port_file.exists() or not port_file.read_text():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the relay did not start: " + self.errors.read_text())
            time.sleep(0.05)
        self.port = int(port_file.read_text())
        self.socket = socket.create_connection(("127.0.0.1", self.port))
        self.replies = self.socket.makefile("r", encoding="utf-8")
        self.next_id = 0
        self.call_raw({"hello": "driver"})

    def call_raw(self, message):
        self.socket.sendall((json.dumps(message) + "\n").encode())

    def call(self, message):
        self.next_id += 1
        self.call_raw({"id": self.next_id, **message})
        while True:
            line = self.replies.readline()
            if not line:
                raise RuntimeError("the relay ended: " + self.errors.read_text()[-2000:])
            reply = json.loads(line)
            if reply.get("id") == self.next_id:
                break
        if "error" in reply:
            raise RelayError(reply["error"])
        return reply["value"]

    def stop(self):
        self.socket.close()
        stop_process(self.process)


class WineSession(InstallerSession):
    """One run of the Windows installer under Wine on a virtual screen at `dpi`, its page in the
    relay's Chromium: seen and operated there as InstallerSession does on Linux."""

    def __init__(self, env, work_dir, dpi, command=(), variables=None):
        self.relay = env.relay
        self.work_dir = Path(work_dir)
        self.work_dir.mkdir(parents=True, exist_ok=True)
        self.stderr_path = self.work_dir / "installer.err"
        variables = dict(os.environ, QUENLARK_CHROMIUM_RELAY_PORT=str(env.relay.port),
                         QUENLARK_WALK_APP_MARKER=env.marker_windows, **(variables or {}))
        with open(self.stderr_path, "w") as errors:
            self.process = subprocess.Popen([str(AT_DPI), str(dpi), str(env.prefix), *(command or [str(env.installer)])],
                                            env=variables, stdout=subprocess.DEVNULL, stderr=errors,
                                            cwd=env.out, start_new_session=True)
        self.prefix = env.prefix

    def state(self):
        # Generous, as on Linux: a starved page can take tens of seconds to answer.
        deadline = time.monotonic() + 60
        while True:
            if self.process.poll() is not None:
                raise DriveFailure(f"the installer exited with {self.process.returncode}: "
                                   + self.stderr_text()[-2000:])
            try:
                return self.relay.call({"state": True})
            except RelayError as error:
                if time.monotonic() > deadline:
                    raise PageUnreadable(f"reading the page failed: {error}") from None
                time.sleep(0.2)

    def screenshot(self, path):
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        self.state()  # drawn: the state is read two frames after its change
        self.relay.call({"screenshot": str(path)})
        return Path(path)

    def click(self, page, control):
        where = page["controls"].get(control)
        if where is None:
            raise DriveFailure(f"{control} is not on screen; the page shows {page['step']}")
        self.relay.call({"click": [where["x"], where["y"]]})

    def keys(self, *names):
        for name in names:
            self.relay.call({"key": name})
            time.sleep(0.08)

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriveFailure(f"the installer was still running {timeout} s later") from None

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=str(self.prefix)),
                       capture_output=True, check=False)


def wine(prefix, *arguments, check=True):
    return subprocess.run([str(WINE_RUN), str(prefix), *arguments], check=check, capture_output=True,
                          text=True, errors="replace", timeout=240)


class Env:
    def __init__(self, argv):
        (self.installer, runtime, self.server, self.archive, self.certs,
         key) = (Path(a).resolve() for a in argv[:6])
        self.ports = {"primary": int(argv[6]), "mirror": int(argv[7])}
        self.out, self.shots = Path(argv[8]).resolve(), Path(argv[9]).resolve()
        self.only = set(argv[10:])
        self.out.mkdir(parents=True, exist_ok=True)
        self.signature, self.other_signature = sign_archive_and_another(key, self.archive,
                                                                        self.out / "signing")

        # One prefix for every walk: the runtime's policy names the stand-in's folder for the
        # installer, and the shortcut folders are folders of the prefix's own, not the Unix home.
        self.prefix = self.out / "wineprefix"
        wine(self.prefix)
        drive_c = self.prefix / "drive_c"
        library = drive_c / "chromium-runtime" / "EBWebView" / "x64"
        library.mkdir(parents=True, exist_ok=True)
        shutil.copy(runtime, library / "EmbeddedBrowserWebView.dll")
        wine(self.prefix, "reg", "add", POLICY, "/v", self.installer.name, "/t", "REG_SZ",
             "/d", r"C:\chromium-runtime", "/f")
        self.desktop, self.start_menu = drive_c / "walk" / "Desktop", drive_c / "walk" / "Start Menu"
        for name, folder in (("Desktop", r"C:\walk\Desktop"), ("Start Menu", r"C:\walk\Start Menu")):
            wine(self.prefix, "reg", "add", FOLDERS, "/v", name, "/t", "REG_EXPAND_SZ", "/d", folder, "/f")
        self.install_dir = drive_c / "Quenlark"
        self.marker = drive_c / "walk" / "launched.txt"
        self.marker_windows = r"C:\walk\launched.txt"
        self.relay = None  # started by a suite that shows the window: Relay(self.out)

    def routes(self, kind):
        good = signature_route(self.signature)
        return {
            "archive": [archive_route(self.archive), good],
            # Small chunks with pauses, so the percentages can be seen moving.
            "slow": [archive_route(self.archive, chunk_bytes=16384, chunk_delay_ms=300), good],
            "404": [{"status": 404}],
            # Half the archive, then nothing until the server stops.
            "stalled": [archive_route(self.archive, chunk_bytes=4096,
                                      stall_after=self.archive.stat().st_size // 2), good],
            "tampered": [archive_route(self.archive), signature_route(self.other_signature)],
        }[kind]


class Hosts:
    """The two hosts' servers, each serving as its case says. Each start is an attempt of its
    own, with its own request logs; the earlier attempts' requests stay in `attempts`."""

    def __init__(self, env, work):
        self.env, self.work, self.servers, self.attempts = env, work, {}, []

    def start(self, primary, mirror):
        self.stop()
        if self.servers:
            self.attempts.append({host: server.requests() for host, server in self.servers.items()})
        attempt = self.work / f"attempt{len(self.attempts) + 1}"
        for host, kind in (("primary", primary), ("mirror", mirror)):
            self.servers[host] = LocalServer(self.env.server, self.env.certs, self.env.ports[host],
                                             attempt / host, self.env.routes(kind))

    def requests(self, host):
        return self.servers[host].requests() if host in self.servers else []

    def stop(self):
        for server in self.servers.values():
            server.stop()


def hosts_in_order(requests_by_host):
    """(host, path) of every request of one attempt, in the order the servers received them."""
    received = [(r["received_ns"], host, r["path"]) for host, requests in requests_by_host.items()
                for r in requests]
    return [(host, path) for _, host, path in sorted(received)]


def wait_for_programs_to_end(env):
    """Until no program of the prefix runs any more, so that whatever the installer started has
    done all it will do (the bound only ends a run that failed)."""
    try:
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=str(env.prefix)),
                       capture_output=True, check=False, timeout=180)
        return True
    except subprocess.TimeoutExpired:
        return False


def check_screenshots(checks, walk, dpi):
    wanted = (str(1100 * dpi // 96), str(800 * dpi // 96))
    for shot in walk.screenshots:
        size = subprocess.run(["identify", "-format", "%w %h %k", str(shot)], capture_output=True, text=True).stdout.split()
        checks.expect(f"screenshot {shot.name} is the whole page at {dpi} DPI",
                      tuple(size[:2]) == wanted and int(size[2]) > 50, size)


def check_installed(checks, env, language):
    with zipfile.ZipFile(env.archive) as archive:
        for entry in archive.infolist():
            target = env.install_dir / entry.filename
            checks.expect(f"{entry.filename} installed with its content",
                          target.is_file() and target.read_bytes() == archive.read(entry))
    checks.expect("no temporary archive is left", not (env.install_dir / "quenlark_download.zip").exists())
    config = (env.install_dir / "install_config.json").read_text()
    expected = json.dumps({"installPath": "C:\\Quenlark", "language": language}, separators=(",", ":"))
    checks.expect("install_config.json names the install folder and language", config == expected, config)


def check_shortcuts(checks, env):
    """Both links, read back by lnkinfo, point at the installed program."""
    for folder in (env.desktop, env.start_menu):
        links = sorted(folder.rglob("*.lnk")) if folder.exists() else []
        checks.expect(f"one shortcut in {folder.name}", len(links) == 1, links)
        if not links:
            continue
        read = subprocess.run(["lnkinfo", str(links[0])], capture_output=True, text=True)
        checks.expect(f"lnkinfo reads the {folder.name} shortcut's target as the installed program",
                      read.returncode == 0 and "C:\\Quenlark\\quenlark\\quenlark-desktop.exe" in read.stdout,
                      read.stdout + read.stderr)


def check_launched(checks, env, programs_ended):
    # Read once every program of the prefix has ended: a second start, however late, is counted.
    checks.expect("every program the installer started has ended", programs_ended)
    record = env.marker.read_text() if env.marker.exists() else ""
    # It starts in the installer's current folder (the walk's output folder, Z: being Wine's /).
    folder = "Z:" + str(env.out).replace("/", "\\")
    checks.expect("the installed program was started once, in the installer's current folder",
                  record.count("\n") == 1 and record.rstrip().endswith("cwd=" + folder), record)


def fresh_machine(env):
    shutil.rmtree(env.install_dir, ignore_errors=True)
    shutil.rmtree(env.prefix / "drive_c" / "walk", ignore_errors=True)
    env.desktop.mkdir(parents=True)
    env.start_menu.mkdir(parents=True)


def no_room_walk(env, case, checks, work, hosts):
    """D: with less than 100 MB free: the page names the disk instead of the network, and Back
    leads to the drive choice again; no host is asked."""
    walk = Walk(case.language, work / "screens", drive="D:")
    link = env.prefix / "dosdevices" / "d:"
    with small_drive(case.small_drive) as mount:
        link.unlink(missing_ok=True)
        link.symlink_to(mount)
        session = WineSession(env, work / "run", case.dpi)
        try:
            no_room_then_back(session, walk, checks)
        except DriveFailure as failure:
            checks.expect("the walk", False, failure)
        finally:
            session.stop()
            link.unlink(missing_ok=True)
    for problem in walk.problems:
        checks.expect(problem, False)
    check_screenshots(checks, walk, case.dpi)
    checks.expect("no request reached either host", not hosts.requests("primary") and not hosts.requests("mirror"))


def run_case(env, case):
    checks = Checks(case.name)
    work = env.out / case.name
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    fresh_machine(env)
    shots = env.shots / case.shots if case.shots else work / "screens"
    hosts = Hosts(env, work)
    if not case.server_late:
        hosts.start(case.primary, case.mirror)
    if case.small_drive:
        try:
            if os.geteuid() != 0:
                print(f"SKIP {case.name}: mounting the small drive D: needs root", flush=True)
            else:
                no_room_walk(env, case, checks, work, hosts)
        finally:
            hosts.stop()
        return checks.failed
    seen = {}

    def retry(session, walk):
        seen["failure"] = walk.texts_seen["failure"]
        seen["left"] = sorted(p.name for p in env.install_dir.iterdir()) if env.install_dir.exists() else []
        hosts.start(case.retry_with or case.primary, case.retry_with or case.mirror)
        session.click(session.state(), "btnRetry")
        session.wait_for("the retry to start", lambda page: "btnRetry" not in page["controls"])

    def close_midway(session, page, percent):
        if not 0 < percent < 100:
            return False
        partial = env.install_dir / "quenlark_download.zip"
        seen["partial"] = partial.stat().st_size if partial.exists() else None
        session.click(page, "btnClose")
        return True

    session = WineSession(env, work / "run", case.dpi)
    walk = Walk(case.language, shots)
    outcome, status, programs_ended = None, None, False
    try:
        to_progress_step(session, walk)
        outcome = watch_install(session, walk, close_midway if case.close_midway else None)
        if outcome == "failed" and (case.server_late or case.retry_with):
            walk.shoot(session, "5-failure")
            retry(session, walk)
            outcome = watch_install(session, walk)
        if outcome == "complete":
            status = finish(session, walk)
            programs_ended = wait_for_programs_to_end(env)
        elif outcome == "stopped":
            status = session.wait_exit(60)
    except DriveFailure as failure:
        checks.expect("the walk", False, failure)
    finally:
        session.stop()
        hosts.stop()
    for problem in walk.problems:
        checks.expect(problem, False)
    check_screenshots(checks, walk, case.dpi)

    if case.close_midway:
        checks.expect("the close button during the download ends the installer with status 0",
                      outcome == "stopped" and status == 0, f"{outcome}, exit {status}")
        checks.expect("a partial archive was being written when the close button was pressed",
                      seen.get("partial") is not None and 0 < seen["partial"] < env.archive.stat().st_size, seen)
        checks.expect("nothing is unpacked or launched after the close",
                      not (env.install_dir / "quenlark").exists() and not env.marker.exists())
        return checks.failed

    if case.server_late or case.retry_with:
        text = seen.get("failure", "")
        checks.expect("with no sound archive the failure sentence and Retry show",
                      TEXTS["en"]["failed"] in text and TEXTS["en"]["retry"] in text, text)
    if case.retry_with:
        checks.expect("an archive failing its signature is neither kept nor unpacked",
                      seen.get("left") is not None and set(seen["left"]) <= {"install_config.json"}, seen.get("left"))
        tried = [host for host, path in hosts_in_order(hosts.attempts[0] if hosts.attempts else {})
                 if path == "/quenlark-desktop.zip"]
        checks.expect("the first attempt took the archive from the primary, then from the mirror",
                      tried == ["primary", "mirror"], hosts.attempts)
    checks.expect("the installation completes", outcome == "complete", outcome)
    checks.expect("the installer exits with status 0 after Get Started", status == 0, status)
    check_installed(checks, env, case.language)

    archive_hosts = [(host, r["path"]) for host in ("primary", "mirror") for r in hosts.requests(host)]
    first = [host for host in ("primary", "mirror") if hosts.requests(host)]
    if case.first_port == "mirror":
        checks.expect("the mirror is asked and serves; the primary is never asked",
                      first == ["mirror"], archive_hosts)
    elif case.primary == "404":
        in_order = hosts_in_order({host: hosts.requests(host) for host in ("primary", "mirror")})
        checks.expect("the primary is asked first; after its 404 the mirror serves the archive",
                      [h for h, p in in_order[:1]] == ["primary"]
                      and [p for h, p in in_order if h == "mirror"][-1:] == ["/quenlark-desktop.zip"], in_order)
    else:
        checks.expect("the primary serves; the mirror is never asked", first == ["primary"], archive_hosts)
    if case.full_checks:
        shown = [(entry["percent"], entry["status"]) for entry in walk.progress_shown]
        texts = TEXTS[case.language]
        middle = [p for p, s in shown if 0 < p < 100 and s == texts["downloading"]]
        checks.expect("the percentage climbs while downloading", len(middle) >= 2 and middle == sorted(middle), shown)
        checks.expect("at 100% the status reads extracting", (100, texts["extracting"]) in shown, shown)
        check_shortcuts(checks, env)
        check_launched(checks, env, programs_ended)
    return checks.failed


def main(argv):
    env = Env(argv)
    env.relay = Relay(env.out)
    failed = []
    try:
        for case in CASES:
            if env.only and case.name not in env.only:
                continue
            started = time.monotonic()
            failed += [f"{case.name}: {what}" for what in run_case(env, case)]
            print(f"---- {case.name} took {time.monotonic() - started:.0f} s", flush=True)
    finally:
        env.relay.stop()
    print(f"screenshots under {env.shots} and {env.out}")
    if failed:
        print("FAILED:\n  " + "\n  ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
