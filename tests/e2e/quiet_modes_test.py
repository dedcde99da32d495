#!/usr/bin/env python3
"""The installer without a window, as scripts and package managers run it: a quiet install per
exit status, then install → uninstall from the start-menu entry's uninstall action, quietly and
through the uninstall window, compared with a listing of the home folder taken before. Runs the
real installer against the local HTTPS server, under Xvfb so that the installed application can
be running meanwhile and the window can be driven.

usage: quiet_modes_test.py INSTALLER SERVER ARCHIVE CERTS SIGNING_KEY PORT OUT_DIR"""
import os
import shlex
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


ROWS = [
    Row("bad_option", ["--quiet", "--language", "fr"], status=2, stderr="--language wants en or zh"),
    Row("unknown_drive", ["--quiet", "--drive", "Q:"], "archive", status=2,
        stderr='Failed to create directory: "Q:" is not a drive of this machine'),
    Row("no_room", ["--quiet", "--drive", "D:"], "archive", status=3, stderr="Not enough disk space: ",
        drive_size="64m"),
    Row("network", ["--quiet"], status=4, stderr="Download failed from all sources"),
    Row("signature", ["--quiet"], "tampered", status=5, stderr="Archive signature check failed"),
]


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
        return sorted(str(p.relative_to(self.home)) for p in self.home.rglob("*"))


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
    with server_for(env, sandbox, row.routes):
        if row.drive_size:
            with small_drive(row.drive_size):
                ran = sandbox.run(env.installer, *row.args)
        else:
            ran = sandbox.run(env.installer, *row.args)
    checks.expect(f"exit status {row.status}", ran.returncode == row.status, ran.returncode)
    first_line = ran.stderr.splitlines()[0] if ran.stderr else ""
    checks.expect("the failure's message on standard error", first_line.startswith(row.stderr), ran.stderr)
    if row.status not in (0, 2) and not row.drive_size:
        checks.expect("no registration is left behind", not (sandbox.install_dir / "uninstall.json").exists())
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
        again = sandbox.run(env.installer, "--quiet", "--no-desktop-shortcut")
        checks.expect("installing again exits 0", again.returncode == 0, again.stderr)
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
    failed = []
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
