#!/usr/bin/env python3
"""The installer without a window, as scripts and package managers run it: a quiet install per
exit status, then install → uninstall from the start-menu entry's uninstall action, quietly and
through the uninstall window, compared with a listing of the home folder taken before. Runs the
real installer against the local HTTPS server, under Xvfb so that the installed application can
be running meanwhile and the window can be driven.

usage: quiet_modes_test.py INSTALLER SERVER ARCHIVE CERTS SIGNING_KEY PORT OUT_DIR"""
import os
import re
import shlex
import stat
import shutil
import subprocess
import sys
import time
from contextlib import contextmanager
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_test import Checks, Env, routes_for, small_drive  # noqa: E402
from installer_session import DriveFailure, InstallerSession, sandbox_environment  # noqa: E402
from local_server import LocalServer  # noqa: E402


@dataclass
class Row:
    name: str
    args: list
    routes: str = ""          # no server at all when empty
    status: int = 0
    stderr: str = ""          # the start of the one line on standard error
    drive_size: str = ""      # a tmpfs of this size as D:
    extra: list = field(default_factory=list)
    log: list = field(default_factory=list)  # what the run's log must say (PORT: the hosts' port)
    environment: dict = field(default_factory=dict)


ROWS = [
    Row("bad_option", ["--quiet", "--language", "fr"], status=2, stderr="--language wants en or zh"),
    Row("unknown_drive", ["--quiet", "--drive", "Q:"], "archive", status=2,
        stderr='Failed to create directory: "Q:" is not a drive of this machine',
        log=["drive table: C: ", 'install failed: Failed to create directory: "Q:" is not a drive']),
    Row("no_room", ["--quiet", "--drive", "D:"], "archive", status=3, stderr="Not enough disk space: ",
        drive_size="64m", log=["drive table: C: ", "install failed: Not enough disk space: "]),
    Row("network", ["--quiet"], status=4, stderr="Download failed from all sources",
        log=["GET https://127.0.0.1:PORT/quenlark-desktop.zip.minisig?_t=", "via direct: no answer",
             "GET https://localhost:PORT/quenlark-desktop.zip.minisig?_t=",
             "proxy for 127.0.0.1: direct (from the system's proxy settings)",
             "install failed: Download failed from all sources", "exit status 4"]),
    Row("signature", ["--quiet"], "tampered", status=5, stderr="Archive signature check failed",
        log=["signature of https://127.0.0.1:PORT/quenlark-desktop.zip?_t=", "vouched for by key ",
             "signature verdict: the archive does NOT match (deleted) its signature by key ",
             "install failed: Archive signature check failed"]),
    # A proxy that names its credentials and cannot be reached: the log says which proxy and
    # why, and never the credentials.
    Row("proxy_credentials", ["--quiet"], "archive", status=4, stderr="Download failed from all sources",
        log=["proxy for 127.0.0.1: http://127.0.0.1:9 (from HTTPS_PROXY)", "via http://127.0.0.1:9: no answer"],
        environment={"HTTPS_PROXY": "http://quenlark-user:s3cret-word@127.0.0.1:9"}),
    # A log that cannot be written changes nothing else.
    Row("log_unwritable", ["--quiet", "--log", "/proc/self/no-such-folder/install.log"], "archive", status=0),
]

LOG_NAME = re.compile(r"^(install|uninstall)-\d{8}T\d{6}Z-\d+\.log$")
LOG_LINE = re.compile(r"^\[ *\d+\.\d{3}\] ")


def log_folder(sandbox):
    return sandbox.home / ".local" / "state" / "quenlark"


def check_log(checks, ran, wanted, port, folder=None, where=None):
    """The run printed its log's path last; the log is in FOLDER (named by the run's start) or
    at WHERE, its every line stamped, and it says each of WANTED. Gives its text."""
    last = (ran.stdout.splitlines() or [""])[-1]
    path = Path(last[len("Log: "):]) if last.startswith("Log: ") else None
    checks.expect("the last line on standard output names the log", path is not None and path.is_file(), ran.stdout)
    if path is None or not path.is_file():
        return ""
    if where:
        checks.expect("--log puts the log at the file it names", path == where, path)
    if folder:
        checks.expect("the log lies in the log folder, named by the run's start",
                      path.parent == folder and LOG_NAME.match(path.name), path)
        checks.expect("the log folder is the user's alone", stat.S_IMODE(folder.stat().st_mode) == 0o700,
                      oct(folder.stat().st_mode))
    text = path.read_text()
    checks.expect("every line of the log starts with the seconds since the start",
                  all(LOG_LINE.match(line) for line in text.splitlines()), text[:400])
    missing = [w.replace("PORT", str(port)) for w in wanted if w.replace("PORT", str(port)) not in text]
    checks.expect("the log names what happened", not missing, f"missing {missing} in:\n{text}")
    return text


class Sandbox:
    def __init__(self, env, name):
        self.work = env.out / name
        shutil.rmtree(self.work, ignore_errors=True)
        self.home = self.work / "home"
        self.runtime = self.work / "run"
        self.home.mkdir(parents=True)
        self.runtime.mkdir(mode=0o700)
        self.environment = sandbox_environment(self.home, self.runtime)
        self.menu = self.home / ".local" / "share" / "applications"
        self.install_dir = self.home / "Quenlark"
        # The demo application writes this when it starts.
        self.launched = self.home / ".quenlark-desktop-launched"

    def run(self, program, *args):
        return subprocess.run([str(program), *args], env=self.environment, capture_output=True,
                              text=True, timeout=300)

    def listing(self):
        """The home folder without the desktop's state folder, which holds the install logs
        (checked on their own by `logs`)."""
        state = self.home / ".local" / "state"
        return sorted(str(p.relative_to(self.home)) for p in self.home.rglob("*")
                      if p != state and state not in p.parents)

    def logs(self):
        """The kinds of the logs in the log folder; None when there is no log folder."""
        folder = self.home / ".local" / "state" / "quenlark"
        return sorted(p.name.split("-")[0] for p in folder.iterdir()) if folder.exists() else None


@contextmanager
def server_for(env, sandbox, routes):
    server = LocalServer(env.server, env.certs, env.port, sandbox.work / "server",
                         routes_for(routes, env)) if routes else None
    try:
        yield
    finally:
        if server:
            server.stop()


def check_failure_row(env, row):
    checks = Checks(row.name)
    sandbox = Sandbox(env, row.name)
    sandbox.environment.update(row.environment)
    with server_for(env, sandbox, row.routes):
        if row.drive_size:
            with small_drive(row.drive_size):
                ran = sandbox.run(env.installer, *row.args)
        else:
            ran = sandbox.run(env.installer, *row.args)
    checks.expect(f"exit status {row.status}", ran.returncode == row.status, ran.returncode)
    first_line = ran.stderr.splitlines()[0] if ran.stderr else ""
    if row.status == 0:
        checks.expect("installed", "Installed into " in ran.stdout and "Done" in ran.stdout, ran.stdout)
    else:
        checks.expect("the failure's message on standard error", first_line.startswith(row.stderr), ran.stderr)
    if row.status not in (0, 2) and not row.drive_size:
        checks.expect("no registration is left behind", not (sandbox.install_dir / "uninstall.json").exists())
    if row.log:
        text = check_log(checks, ran, row.log, env.port, folder=log_folder(sandbox))
        for secret in row.environment.values():
            for part in re.split(r"[/:@]+", secret):
                if "quenlark-user" in part or "s3cret" in part:
                    checks.expect(f"the log holds no {part!r}", part not in text)
    else:
        checks.expect("no log in the log folder, and none named", not log_folder(sandbox).exists()
                      and "Log: " not in ran.stdout, ran.stdout)
    return checks.failed


def check_conventions(env):
    """--help, -h and --version answer on standard output with status 0; an unknown option
    (and "/?", a Windows convention) gives status 2 and the usage on standard error alone."""
    checks = Checks("conventions")
    sandbox = Sandbox(env, "conventions")
    usage = ["usage: quenlark-installer", "--quiet", "--drive D:", "--log FILE", "--version",
             "exit statuses:", "  4  the download failed from every host"]
    hosts = [f"Quenlark Installer ", f"127.0.0.1:{env.port}", f"localhost:{env.port}"]
    for args, status, out, err in ((["--help"], 0, usage, []), (["-h"], 0, usage, []),
                                   (["--quiet", "--help"], 0, usage, []),
                                   (["--version"], 0, hosts, []),
                                   (["--bogus"], 2, [], ["unknown option --bogus\n", *usage]),
                                   (["/?"], 2, [], ["unknown option /?\n", *usage])):
        ran = sandbox.run(env.installer, *args)
        name = " ".join(args)
        checks.expect(f"{name}: exit status {status}", ran.returncode == status, ran.returncode)
        for stream, wanted in (("output", out), ("error", err)):
            text = ran.stdout if stream == "output" else ran.stderr
            checks.expect(f"{name}: standard {stream} holds {wanted}" if wanted else f"{name}: nothing on standard {stream}",
                          all(w in text for w in wanted) and bool(text) == bool(wanted), text)
    checks.expect("no log folder for a question about the installer",
                  not (sandbox.home / ".local" / "state").exists())
    return checks.failed


def uninstall_command(menu_entry):
    """The uninstall action's Exec line of the start-menu entry, as a command line."""
    in_action = False
    for line in menu_entry.read_text().splitlines():
        if line.startswith("["):
            in_action = line == "[Desktop Action uninstall]"
        elif in_action and line.startswith("Exec="):
            return shlex.split(line[len("Exec="):])
    return None


def wait_for(predicate, seconds=30):
    deadline = time.monotonic() + seconds
    while not predicate() and time.monotonic() < deadline:
        time.sleep(0.05)
    return predicate()


def start_app(sandbox, checks):
    """The installed application, running as the user would have left it."""
    program = sandbox.install_dir / "quenlark" / "quenlark-desktop.exe"
    app = subprocess.Popen([str(program)], env=sandbox.environment, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    checks.expect("the application runs before the uninstall",
                  wait_for(sandbox.launched.exists) and app.poll() is None)
    sandbox.launched.unlink(missing_ok=True)
    return app


def check_install_then_uninstall(env):
    checks = Checks("install_then_uninstall")
    sandbox = Sandbox(env, "install_then_uninstall")
    # A desktop session's home: its desktop and start-menu folders exist before the install.
    sandbox.menu.mkdir(parents=True)
    (sandbox.home / "Desktop").mkdir()
    (sandbox.menu / "mine.desktop").write_text("[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n")
    (sandbox.home / "notes.txt").write_text("the user's own file")
    before = sandbox.listing()

    with server_for(env, sandbox, "archive"):
        ran = sandbox.run(env.installer, "--quiet", "--language", "zh")
        checks.expect("quiet install exits 0", ran.returncode == 0, ran.stderr)
        checks.expect("progress lines on standard output",
                      "Downloading: 100%" in ran.stdout and "Installed into " in ran.stdout, ran.stdout)
        check_log(checks, ran, [
            "Quenlark Installer ", "quiet install, command line: --quiet --language zh",
            f"download hosts: 127.0.0.1:{env.port} (primary), localhost:{env.port} (mirror)",
            "publisher keys: ", "drive table: C: ", "install on C: in zh: ",
            "proxy for localhost: direct", "GET https://localhost:PORT/quenlark-desktop.zip?_t=",
            "via direct: status 200, ", "signature verdict: the archive matches its signature by key ",
            "extraction: ", "program: ", "install installed, program in ",
            f"shortcut (desktop): {sandbox.home}/Desktop/Quenlark.desktop", "exit status 0"],
            env.port, folder=log_folder(sandbox))
        own_log = sandbox.work / "again.log"
        again = sandbox.run(env.installer, "--quiet", "--no-desktop-shortcut", "--log", str(own_log))
        checks.expect("installing again exits 0", again.returncode == 0, again.stderr)
        check_log(checks, again, ["--log " + str(own_log), "install installed"], env.port, where=own_log)
    checks.expect("the application is not started", not sandbox.launched.exists())
    menu_entry = sandbox.menu / "Quenlark.desktop"
    desktop_entry = sandbox.home / "Desktop" / "Quenlark.desktop"
    record = (sandbox.install_dir / "uninstall.json").read_text()
    checks.expect("the record names both shortcuts after the second install",
                  str(menu_entry) in record and str(desktop_entry) in record, record)
    validated = subprocess.run(["desktop-file-validate", str(menu_entry)], capture_output=True, text=True)
    checks.expect("the start-menu entry passes desktop-file-validate", validated.returncode == 0
                  and not validated.stdout, validated.stdout)

    app = start_app(sandbox, checks)
    command = uninstall_command(menu_entry)
    checks.expect("the entry's uninstall action starts the uninstaller",
                  command == [str(sandbox.install_dir / "quenlark-uninstall"), "--uninstall"], command)
    removed = sandbox.run(*command, "--quiet")
    checks.expect("quiet uninstall exits 0 and says nothing", removed.returncode == 0 and not removed.stderr,
                  removed.stderr)
    checks.expect("the running application was stopped", wait_for(lambda: app.poll() is not None), "still running")
    app.wait()
    checks.expect("the home folder is as before", sandbox.listing() == before,
                  sorted(set(sandbox.listing()) ^ set(before)))
    checks.expect("the shortcut log stays", (sandbox.runtime / "quenlark_shortcut_log.txt").exists())
    checks.expect("the uninstall took the log folder along", sandbox.logs() is None, sandbox.logs())
    return checks.failed


def check_uninstall_window(env):
    """The start-menu action's own command opens the window in the recorded language, with the
    application running; Cancel changes nothing, and the confirmation taken with the keyboard
    stops the application and removes everything but the shortcut log."""
    checks = Checks("uninstall_window")
    sandbox = Sandbox(env, "uninstall_window")
    sandbox.menu.mkdir(parents=True)
    (sandbox.home / "Desktop").mkdir()
    before = sandbox.listing()
    with server_for(env, sandbox, "archive"):
        ran = sandbox.run(env.installer, "--quiet", "--language", "zh")
    checks.expect("quiet install exits 0", ran.returncode == 0, ran.stderr)
    app = start_app(sandbox, checks)
    installed = sandbox.listing()
    command = uninstall_command(sandbox.menu / "Quenlark.desktop")
    folder = str(sandbox.install_dir)

    for attempt, confirm in (("cancel", False), ("confirm", True)):
        try:
            session = InstallerSession(command[0], sandbox.home, sandbox.work / attempt, args=command[1:])
        except DriveFailure as failure:
            checks.expect(f"{attempt}: the window opens", False, str(failure))
            continue
        try:
            page = session.wait_for_step("stepUninstallConfirm", extra=lambda page: folder in page["text"])
            checks.expect(f"{attempt}: the question names the folder in Chinese",
                          f"要从 {folder} 移除 Quenlark 吗？" in page["text"], page["text"])
            if confirm:
                session.keys("Return")
                page = session.wait_for_step("stepUninstallDone", timeout=120)
                moments = page["record"]["moments"]
                checks.expect("the end shows once the removal has answered",
                              moments["stepUninstallDone shown"] >= moments["uninstall answered"], moments)
                session.click(page, "btnUninstallClose")
            else:
                session.click(page, "btnUninstallCancel")
            checks.expect(f"{attempt}: the window closes with status 0", session.wait_exit(60) == 0,
                          session.stderr_text())
        except DriveFailure as failure:
            checks.expect(f"{attempt}: the window is driven to its end", False, str(failure))
        finally:
            session.stop()
        if not confirm:
            checks.expect("Cancel changes nothing", sandbox.listing() == installed and app.poll() is None,
                          sorted(set(sandbox.listing()) ^ set(installed)))
    checks.expect("the running application was stopped", wait_for(lambda: app.poll() is not None), "still running")
    if app.poll() is None:
        app.kill()
    app.wait()
    checks.expect("the home folder is as before the install", sandbox.listing() == before,
                  sorted(set(sandbox.listing()) ^ set(before)))
    checks.expect("the shortcut log stays", (sandbox.runtime / "quenlark_shortcut_log.txt").exists())
    return checks.failed


@contextmanager
def locked_folder(folder):
    """A folder whose file cannot be removed: a read-only tmpfs as root (permissions do not
    stop root), else a folder without the write right."""
    folder.mkdir(parents=True)
    mounted = os.geteuid() == 0
    if mounted:
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "quenlark-held", str(folder)], check=True)
    (folder / "held.dat").write_text("held")
    if mounted:
        subprocess.run(["mount", "-o", "remount,ro", str(folder)], check=True)
    else:
        folder.chmod(0o555)
    try:
        yield
    finally:
        if mounted:
            subprocess.run(["umount", "--lazy", str(folder)], capture_output=True, check=False)
        else:
            folder.chmod(0o755)


def check_resisting_file(env):
    checks = Checks("resisting_file")
    sandbox = Sandbox(env, "resisting_file")
    with server_for(env, sandbox, "archive"):
        installed = sandbox.run(env.installer, "--quiet")
    checks.expect("quiet install exits 0", installed.returncode == 0, installed.stderr)
    uninstaller = sandbox.install_dir / "quenlark-uninstall"
    locked = sandbox.install_dir / "quenlark" / "locked"
    with locked_folder(locked):
        refused = sandbox.run(uninstaller, "--uninstall", "--quiet")
        checks.expect("exit status 1", refused.returncode == 1, refused.returncode)
        lines = refused.stderr.splitlines()
        checks.expect("one line naming what resists", len(lines) == 1 and
                      lines[0].startswith(f"Cannot remove {locked}"), refused.stderr)
        checks.expect("the registration stays", (sandbox.install_dir / "uninstall.json").exists()
                      and uninstaller.exists() and (sandbox.menu / "Quenlark.desktop").exists())
    retried = sandbox.run(uninstaller, "--uninstall", "--quiet")
    checks.expect("the retry removes everything", retried.returncode == 0 and not sandbox.install_dir.exists()
                  and not (sandbox.menu / "Quenlark.desktop").exists(), retried.stderr)
    return checks.failed


# Where an uninstall can be cut short (the test build's kill points), and what the user finds
# then: the step's work done, the record and the uninstaller still there.
KILL_POINTS = ("contents", "shortcuts", "entry")


def check_killed_then_finished(env):
    """An uninstall ended abruptly after each of its steps, as a power cut would end it; the
    start-menu action's command, run again, finishes the removal."""
    checks = Checks("killed_then_finished")
    for point in KILL_POINTS:
        sandbox = Sandbox(env, f"killed_after_{point}")
        sandbox.menu.mkdir(parents=True)
        (sandbox.home / "Desktop").mkdir()
        before = sandbox.listing()
        with server_for(env, sandbox, "archive"):
            installed = sandbox.run(env.installer, "--quiet")
        checks.expect(f"{point}: quiet install exits 0", installed.returncode == 0, installed.stderr)
        command = uninstall_command(sandbox.menu / "Quenlark.desktop")
        killed = subprocess.run([*command, "--quiet"], capture_output=True, text=True, timeout=300,
                                env=dict(sandbox.environment, QUENLARK_TEST_KILL_AT=point))
        checks.expect(f"{point}: the uninstall was cut short there", killed.returncode == 9,
                      (killed.returncode, killed.stderr))
        left = sorted(p.name for p in sandbox.install_dir.iterdir()) if sandbox.install_dir.exists() else []
        checks.expect(f"{point}: the record and the uninstaller are left, the program is not",
                      left == ["quenlark-uninstall", "uninstall.json"], left)
        checks.expect(f"{point}: the start-menu entry goes with the shortcuts, not before",
                      (sandbox.menu / "Quenlark.desktop").exists() == (point == "contents"))
        finished = sandbox.run(*command, "--quiet")
        checks.expect(f"{point}: running the command again finishes with 0", finished.returncode == 0
                      and not finished.stderr, finished.stderr)
        checks.expect(f"{point}: the home folder is as before the install", sandbox.listing() == before,
                      sorted(set(sandbox.listing()) ^ set(before)))
    return checks.failed


def check_other_copies_survive(env):
    """Only the programs inside the folder being removed are stopped: the same program started
    from another folder keeps running."""
    checks = Checks("other_copies_survive")
    sandbox = Sandbox(env, "other_copies_survive")
    with server_for(env, sandbox, "archive"):
        installed = sandbox.run(env.installer, "--quiet")
    checks.expect("quiet install exits 0", installed.returncode == 0, installed.stderr)
    elsewhere = sandbox.work / "elsewhere" / "quenlark-desktop.exe"
    elsewhere.parent.mkdir()
    shutil.copy2(sandbox.install_dir / "quenlark" / "quenlark-desktop.exe", elsewhere)
    other = subprocess.Popen([str(elsewhere)], env=sandbox.environment, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    checks.expect("the other copy runs", wait_for(sandbox.launched.exists) and other.poll() is None)
    sandbox.launched.unlink(missing_ok=True)
    app = start_app(sandbox, checks)
    removed = sandbox.run(sandbox.install_dir / "quenlark-uninstall", "--uninstall", "--quiet")
    checks.expect("quiet uninstall exits 0", removed.returncode == 0, removed.stderr)
    checks.expect("the installed copy was stopped", wait_for(lambda: app.poll() is not None), "still running")
    checks.expect("the copy from another folder still runs", other.poll() is None, other.returncode)
    for process in (app, other):
        if process.poll() is None:
            process.kill()
        process.wait()
    return checks.failed


def main(argv):
    if "--inside-xvfb" not in argv:
        # A session bus, as a desktop session has: without one the application's toolkit starts
        # its own and records it under the home folder, which the listings would count.
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp",
                               "dbus-run-session", "--", sys.executable, __file__, "--inside-xvfb", *argv])
    env = Env([a for a in argv if a != "--inside-xvfb"])
    failed = check_conventions(env)
    for row in ROWS:
        failed += check_failure_row(env, row)
    failed += check_install_then_uninstall(env)
    failed += check_resisting_file(env)
    failed += check_killed_then_finished(env)
    failed += check_other_copies_survive(env)
    failed += check_uninstall_window(env)
    if failed:
        print("FAILED:\n  " + "\n  ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
