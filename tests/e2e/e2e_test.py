#!/usr/bin/env python3
"""End-to-end installs: the installer in a real window under Xvfb against the local HTTPS
download server, driven from outside with xdotool, one table row per situation.

Every archive is served with a minisign signature made here with the installer's publisher key.

usage: e2e_test.py INSTALLER SERVER ARCHIVE CERTS SIGNING_KEY PORT OUT_DIR [CASE...]"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "wizard_driver"))
from installer_session import DriveFailure, InstallerSession  # noqa: E402
from local_server import LocalServer, archive_route, signature_route  # noqa: E402
from wizard_walk import TEXTS, Walk, finish, no_room_then_back, to_progress_step, watch_install  # noqa: E402

PRIMARY, MIRROR = "127.0.0.1", "localhost"
LOG_LINE = re.compile(r"^\[\d\d:\d\d:\d\d\] ")


@dataclass
class Case:
    name: str
    language: str
    routes: str            # "archive", "slow", "primary-404", "stalled", "tampered", "endless"
    server_late: bool = False     # no server until the failure shows; Retry after it starts
    retry_routes: str = ""        # after the failure shows, the server answers so; then Retry
    close_midway: bool = False    # the close button while the download runs; then a full run
    first_host: str = PRIMARY
    full_checks: bool = False
    small_drive: str = ""         # a tmpfs of this size as D:, chosen instead of C:


CASES = [
    Case("english_full_walk", "en", "slow", full_checks=True),
    Case("chinese_mirror_first", "zh", "archive", first_host=MIRROR),
    Case("primary_404_mirror_serves", "en", "primary-404"),
    Case("both_hosts_down_then_retry", "en", "archive", server_late=True),
    Case("close_during_download", "en", "stalled", close_midway=True),
    Case("tampered_on_both_then_retry", "en", "tampered", retry_routes="archive"),
    Case("drive_without_room", "zh", "archive", small_drive="64m"),
    Case("drive_fills_during_download", "en", "endless", small_drive="101m"),
]


def routes_for(kind, env):
    archive, good = env.archive, signature_route(env.signature)
    return {
        "archive": [archive_route(archive), good],
        # About nine chunks over four seconds, so the percentages can be seen moving.
        "slow": [archive_route(archive, chunk_bytes=1024, chunk_delay_ms=500), good],
        "primary-404": [{"host": PRIMARY, "status": 404}, archive_route(archive), good],
        # Half the archive, then nothing until the server stops.
        "stalled": [archive_route(archive, chunk_bytes=512, stall_after=archive.stat().st_size // 2), good],
        # Both hosts serve the archive with a sound signature of other bytes.
        "tampered": [archive_route(archive), signature_route(env.other_signature)],
        # More than the drive holds, without a length to check beforehand.
        "endless": [{"body_size": 120 << 20, "framing": "chunked", "chunks": [1 << 20]}, good],
    }[kind]


def sign(key, file, signature):
    subprocess.run(["minisign", "-S", "-s", str(key), "-m", str(file), "-x", str(signature)],
                   check=True, capture_output=True)


def sign_archive_and_another(key, archive, signing):
    """The archive's signature, and one of other bytes under the archive's name, made in
    SIGNING; gives both paths."""
    (signing / "other").mkdir(parents=True, exist_ok=True)
    signature = signing / "quenlark-desktop.zip.minisig"
    sign(key, archive, signature)
    other = signing / "other" / "quenlark-desktop.zip"
    other.write_bytes(b"not the archive that the hosts serve")
    other_signature = signing / "other.minisig"
    sign(key, other, other_signature)
    return signature, other_signature


class Env:
    def __init__(self, argv):
        self.installer, self.server, self.archive, self.certs, key = (Path(a).resolve() for a in argv[:5])
        self.port = int(argv[5])
        self.out = Path(argv[6]).resolve()
        self.only = set(argv[7:])
        self.signature, self.other_signature = sign_archive_and_another(key, self.archive,
                                                                        self.out / "signing")


class Checks:
    def __init__(self, case):
        self.case, self.failed = case, []

    def expect(self, what, ok, detail=""):
        print(f"{'PASS' if ok else 'FAIL'} {self.case}: {what}{'' if ok else ': ' + str(detail)}", flush=True)
        if not ok:
            self.failed.append(what)

    def walk(self, walk):
        for problem in walk.problems:
            self.expect(problem, False)
        for shot in walk.screenshots:
            width, height, colours = subprocess.run(
                ["identify", "-format", "%w %h %k", str(shot)], capture_output=True, text=True).stdout.split()
            self.expect(f"screenshot {shot.name} is the whole drawn window",
                        (width, height) == ("1100", "800") and int(colours) > 50, f"{width}x{height}, {colours} colours")


def start_server(env, work, kind):
    return LocalServer(env.server, env.certs, env.port, work / "server", routes_for(kind, env))


def kill_launched_application(home):
    marker = home / ".quenlark-desktop-launched"
    if marker.exists():
        for pid in re.findall(r"^pid=(\d+)", marker.read_text(), re.M):
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass


# ---- what a finished install leaves ----

def check_installed_tree(checks, env, home, language):
    install_dir = home / "Quenlark"
    with zipfile.ZipFile(env.archive) as archive:
        for entry in archive.infolist():
            target = install_dir / entry.filename
            checks.expect(f"{entry.filename} installed with its content",
                          target.is_file() and target.read_bytes() == archive.read(entry))
    program = install_dir / "quenlark" / "quenlark-desktop.exe"
    checks.expect("the program is executable", program.exists() and os.access(program, os.X_OK))
    checks.expect("no temporary archive is left", not (install_dir / "quenlark_download.zip").exists(),
                  sorted(p.name for p in install_dir.iterdir()))
    config = (install_dir / "install_config.json").read_text()
    expected = '{"installPath":"%s","language":"%s"}' % (install_dir, language)
    checks.expect("install_config.json names the install directory and language", config == expected, config)


def check_desktop_entries(checks, home):
    program = home / "Quenlark" / "quenlark" / "quenlark-desktop.exe"
    for folder in (home / "Desktop", home / ".local" / "share" / "applications"):
        entry = folder / "Quenlark.desktop"
        if not entry.exists():
            checks.expect(f"{entry.relative_to(home)} exists", False)
            continue
        lines = entry.read_text().splitlines()
        checks.expect(f"{entry.relative_to(home)} starts the installed program",
                      "Type=Application" in lines and "Name=Quenlark" in lines
                      and any(l.startswith("Exec=") and str(program) in l for l in lines)
                      and f"Path={program.parent}" in lines, lines)
        checks.expect(f"{entry.relative_to(home)} is executable", entry.stat().st_mode & 0o777 == 0o755,
                      oct(entry.stat().st_mode))
        valid = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        checks.expect(f"{entry.relative_to(home)} passes desktop-file-validate", valid.returncode == 0, valid.stdout)


def check_shortcut_log(checks, session, home):
    log = session.runtime_dir / "quenlark_shortcut_log.txt"
    lines = log.read_text().splitlines() if log.exists() else []
    program = home / "Quenlark" / "quenlark" / "quenlark-desktop.exe"
    checks.expect("every log line starts with its time",
                  lines and all(LOG_LINE.match(line) for line in lines), lines[:3])
    messages = [LOG_LINE.sub("", line) for line in lines]
    for location in ("desktop", "startmenu"):
        checks.expect(f"the log records the {location} shortcut",
                      f"=== create_shortcut start: location={location} ===" in messages, messages)
    checks.expect("the log names the program", f"exe_path: {program}" in messages, messages)
    echoed = [line for line in session.stderr_text().splitlines() if LOG_LINE.match(line)]
    checks.expect("each log line is echoed on standard error", echoed == [l.rstrip() for l in lines],
                  echoed)


def check_install_log(checks, home, port):
    """The wizard's run left one log in the log folder that tells the walk: the drives the
    page was offered, the requests, the verdict, the shortcuts, the launch."""
    folder = home / ".local" / "state" / "quenlark"
    logs = sorted(folder.glob("install-*.log")) if folder.exists() else []
    checks.expect("the wizard's run wrote one log in the log folder", len(logs) == 1, logs)
    text = logs[0].read_text() if logs else ""
    program = home / "Quenlark" / "quenlark" / "quenlark-desktop.exe"
    wanted = ["wizard, command line:", f"drive C: {home} ", "install on C: in en: ",
              f"GET https://{PRIMARY}:{port}/quenlark-desktop.zip?_t=", "status 200",
              "signature verdict: the archive matches its signature by key ",
              "install installed, program in ", f"shortcut (startmenu): {home}/.local/share/applications/",
              f"launch {program}: started", "the window closed"]
    missing = [w for w in wanted if w not in text]
    checks.expect("the log names what happened", not missing, f"missing {missing} in:\n{text}")


def check_launched(checks, home, installer_pid):
    marker = home / ".quenlark-desktop-launched"
    # The program writes its line when it starts, which on a loaded machine can come after the
    # installer has ended: wait for the line itself (the bound only ends a failing run).
    deadline = time.monotonic() + 30
    while not (marker.exists() and marker.read_text().endswith("\n")) and time.monotonic() < deadline:
        time.sleep(0.1)
    record = marker.read_text() if marker.exists() else ""
    match = re.match(r"pid=(\d+) ppid=(\d+) sid=(\d+) cwd=", record)
    checks.expect("the installed program was started once, detached, in a session of its own",
                  match is not None and record.count("\n") == 1 and int(match.group(2)) != installer_pid
                  and int(match.group(3)) not in (os.getsid(0), installer_pid), record)


@contextmanager
def small_drive(size):
    """A tmpfs of `size` (mount's notation) under /mnt for as long as the block runs; the
    installer lists it as D: where nothing else is mounted there. Needs root, as CI runs."""
    mount_point = Path(tempfile.mkdtemp(prefix="quenlark-stick-", dir="/mnt"))
    try:
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "quenlark-stick", str(mount_point)], check=True)
        yield mount_point
    finally:
        subprocess.run(["umount", "--lazy", str(mount_point)], capture_output=True, check=False)
        mount_point.rmdir()


def no_space_run(env, case, checks, home, work, server):
    """Too little room on the chosen drive, found before the download or met by it: the page
    names the disk instead of the network, and Back leads to the drive choice again."""
    walk = Walk(case.language, work / "screens", drive="D:")
    with small_drive(case.small_drive) as drive:
        session = InstallerSession(env.installer, home, work / "run1")
        try:
            no_room_then_back(session, walk, checks)
        finally:
            session.stop()
        left = sorted(p.name for p in (drive / "Quenlark").iterdir())
    checks.walk(walk)
    paths = [request["path"] for request in server.requests()]
    if case.routes == "endless":
        checks.expect("the disk filled during the download of the first host's archive",
                      paths == ["/quenlark-desktop.zip.minisig", "/quenlark-desktop.zip"], paths)
        checks.expect("nothing half-written is left as the temporary archive", left == [], left)
    else:
        checks.expect("no request reached either host", paths == [], paths)


# ---- the table's driver ----

def install_run(env, case, checks, home, work, shots, on_failure=None, on_progress=None):
    """One installer run through the wizard; returns (walk, session, outcome, exit status)."""
    session = InstallerSession(env.installer, home, work)
    walk = Walk(case.language, shots)
    try:
        to_progress_step(session, walk)
        outcome = watch_install(session, walk, on_progress)
        if outcome == "failed" and on_failure:
            walk.shoot(session, "5-failure")
            on_failure(session, walk)
            outcome = watch_install(session, walk, on_progress)
        if outcome == "stopped":
            return walk, session, outcome, session.wait_exit(15)
        status = finish(session, walk) if outcome == "complete" else None
        return walk, session, outcome, status
    finally:
        session.stop()


def run_case(env, case):
    checks = Checks(case.name)
    work = env.out / case.name
    shutil.rmtree(work, ignore_errors=True)
    home = work / "home"
    home.mkdir(parents=True)
    server = None if case.server_late else start_server(env, work, case.routes)
    try:
        if case.small_drive:
            no_space_run(env, case, checks, home, work, server)
            return checks.failed
        failure_seen = {}

        def retry_with_server_up(session, walk):
            nonlocal server
            failure_seen["text"] = walk.texts_seen["failure"]
            server = start_server(env, work, case.routes)
            session.click(session.state(), "btnRetry")
            session.wait_for("the retry to start", lambda page: "btnRetry" not in page["controls"])

        def retry_with_sound_archive(session, walk):
            nonlocal server
            failure_seen["text"] = walk.texts_seen["failure"]
            install_dir = home / "Quenlark"
            failure_seen["left"] = sorted(p.name for p in install_dir.iterdir()) if install_dir.exists() else []
            server.stop()
            server = start_server(env, work, case.retry_routes)
            session.click(session.state(), "btnRetry")
            session.wait_for("the retry to start", lambda page: "btnRetry" not in page["controls"])

        def close_midway(session, page, percent):
            if not 0 < percent < 100:
                return False
            partial = home / "Quenlark" / "quenlark_download.zip"
            checks.expect("a partial archive exists while the download stalls",
                          partial.exists() and partial.stat().st_size < env.archive.stat().st_size)
            session.click(page, "btnClose")
            return True

        walk, session, outcome, status = install_run(
            env, case, checks, home, work / "run1", work / "screens",
            on_failure=retry_with_server_up if case.server_late else
            retry_with_sound_archive if case.retry_routes else None,
            on_progress=close_midway if case.close_midway else None)
        checks.walk(walk)

        if case.close_midway:
            checks.expect("the close button during the download ends the installer", outcome == "stopped" and status == 0,
                          f"{outcome}, exit {status}")
            server.stop()
            server = start_server(env, work, "archive")
            walk, session, outcome, status = install_run(env, case, checks, home, work / "run2", work / "screens-rerun")
            checks.walk(walk)

        if case.server_late or case.retry_routes:
            text = failure_seen.get("text", "")
            checks.expect("with no sound archive the failure sentence and Retry show",
                          TEXTS["en"]["failed"] in text and TEXTS["en"]["retry"] in text, text)
        if case.retry_routes:
            left = failure_seen.get("left")
            checks.expect("an archive failing its signature is neither kept nor unpacked",
                          left is not None and set(left) <= {"install_config.json"}, left)
        checks.expect("the installation completes", outcome == "complete", outcome)
        checks.expect("the installer exits with status 0 after Get Started", status == 0, status)
        check_installed_tree(checks, env, home, case.language)

        hosts = [request["host"] for request in server.requests()]
        checks.expect(f"the first request goes to {case.first_host}",
                      hosts[:1] == [f"{case.first_host}:{env.port}"], hosts)
        paths = [request["path"] for request in server.requests()]
        checks.expect("each host is asked for its signature, then for the archive",
                      paths[:2] == ["/quenlark-desktop.zip.minisig", "/quenlark-desktop.zip"], paths)
        hosts = [request["host"] for request in server.requests() if request["path"] == "/quenlark-desktop.zip"]
        if case.routes == "primary-404":
            checks.expect("after the 404 the mirror serves", hosts == [f"{PRIMARY}:{env.port}", f"{MIRROR}:{env.port}"], hosts)
        requests = server.requests()
        checks.expect("requests carry the user agent and one cache-busting number",
                      all(r["headers"].get("user-agent") == "Quenlark-Installer/1.0" for r in requests)
                      and len({r["query"] for r in requests}) == 1
                      and re.fullmatch(r"_t=\d+", requests[0]["query"] if requests else ""), requests)

        if case.language == "zh":
            checks.expect("the location step keeps the bilingual titles",
                          "Choose Install Location" in walk.texts_seen.get("stepLocation", ""))
        if case.full_checks:
            # From the page's record of what it showed: a look in between could miss a value.
            shown = [(entry["percent"], entry["status"]) for entry in walk.progress_shown]
            texts = TEXTS[case.language]
            middle = [p for p, s in shown if 0 < p < 100 and s == texts["downloading"]]
            checks.expect("the percentage climbs while downloading", len(middle) >= 2 and middle == sorted(middle), shown)
            checks.expect("at 100% the status reads extracting", (100, texts["extracting"]) in shown, shown)
            check_desktop_entries(checks, home)
            check_shortcut_log(checks, session, home)
            check_launched(checks, home, session.process.pid)
            check_install_log(checks, home, env.port)
    except DriveFailure as failure:
        checks.expect("the walk", False, failure)
    finally:
        kill_launched_application(home)
        if server:
            server.stop()
    return checks.failed


def main(argv):
    if "--inside-xvfb" not in argv:
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp",
                               sys.executable, __file__, "--inside-xvfb", *argv])
    argv = [a for a in argv if a != "--inside-xvfb"]
    env = Env(argv)
    failed = []
    for case in CASES:
        if env.only and case.name not in env.only:
            continue
        started = time.monotonic()
        failed += [f"{case.name}: {what}" for what in run_case(env, case)]
        print(f"---- {case.name} took {time.monotonic() - started:.0f} s", flush=True)
    print(f"screenshots under {env.out}")
    if failed:
        print("FAILED:\n  " + "\n  ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
