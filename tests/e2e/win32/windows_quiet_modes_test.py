#!/usr/bin/env python3
"""The Windows installer without a window under Wine, as a script or a package manager runs it:
quiet installs onto C: and onto a D: mapped through the prefix's dosdevices, the app list
entries read back with Wine's own `reg query`, then each installation removed by the command
its entry's QuietUninstallString names, split as Windows splits a command line. The drive,
the user's profile and `reg export HKCU` are compared before and after: only the shortcut log
may differ. Then the uninstall window started from UninstallString, its page in the walks'
Chromium, with the same comparison; then a row or two of the quiet install's exit statuses (the
Linux suite has one per status); last, a link in the installation to a folder of the user's
before a quiet reinstall and the quiet uninstall. The walks' prefix set-up and local hosts.

usage: windows_quiet_modes_test.py VERSION INSTALLER.exe RUNTIME.dll SERVER ARCHIVE CERTS
                                   SIGNING_KEY PORT MIRROR_PORT OUT_DIR SHOTS_DIR"""
import difflib
import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from e2e_test import Checks  # noqa: E402
from windows_walk_test import (POLICY, WINE_RUN, Env, Hosts, Relay, WineSession, fresh_machine, wine,  # noqa: E402
                               wait_for_programs_to_end)
from installer_session import DriveFailure  # noqa: E402

UNINSTALL_KEYS = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
LOG_NAME = "quenlark_shortcut_log.txt"
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"


def windows_command_line(line):
    """LINE split as CreateProcess and the C runtime split it: the program up to its closing
    quote (or the first blank), then arguments where quotes group and backslashes before a
    quote are halved."""
    line = line.lstrip(" \t")
    if line.startswith('"'):
        end = line.find('"', 1)
        program, rest = (line[1:end], line[end + 1:]) if end > 0 else (line[1:], "")
    else:
        program, _, rest = line.partition(" ")
    args, current, started, quoted, i = [], "", False, False, 0
    while i < len(rest):
        c = rest[i]
        if c == "\\":
            run = len(rest[i:]) - len(rest[i:].lstrip("\\"))
            i += run
            if rest[i:i + 1] == '"':
                current += "\\" * (run // 2) + ('"' if run % 2 else "")
                i += run % 2
            else:
                current += "\\" * run
            started = True
        elif c == '"':
            if quoted and rest[i + 1:i + 2] == '"':
                current += '"'
                i += 1
            else:
                quoted = not quoted
            i += 1
            started = True
        elif c in " \t" and not quoted:
            if started:
                args.append(current)
            current, started = "", False
            i += 1
        else:
            current += c
            started = True
            i += 1
    if started:
        args.append(current)
    return [program, *args]


def reg_query(prefix, key):
    """The key's values as Wine's reg prints them (name -> "TYPE data"), or None without it."""
    ran = wine(prefix, "reg", "query", key, check=False)
    if ran.returncode != 0:
        return None
    values = {}
    for line in ran.stdout.splitlines():
        if line.startswith("    "):
            name, kind, *data = line.split(None, 2)
            values[name] = f"{kind} {data[0] if data else ''}".rstrip()
    return values


class Machine:
    """The Wine prefix of the walks with a D: of its own, and what it holds, for comparing."""

    def __init__(self, env):
        self.env = env
        self.prefix = env.prefix
        self.drive_c = env.prefix / "drive_c"
        self.drive_d = env.out / "drive_d"
        shutil.rmtree(self.drive_d, ignore_errors=True)
        self.drive_d.mkdir()
        link = env.prefix / "dosdevices" / "d:"
        link.unlink(missing_ok=True)
        link.symlink_to(self.drive_d)
        # A Wine server that was running when the drive appeared does not list it.
        prefix_env = dict(os.environ, WINEPREFIX=str(env.prefix))
        subprocess.run(["wineserver", "-k"], env=prefix_env, capture_output=True, check=False)
        subprocess.run(["wineserver", "-w"], env=prefix_env, capture_output=True, check=False)
        fresh_machine(env)
        # The shell keeps the folders it has resolved under Shell Folders: resolved here, so that
        # the shortcut command's first look is not taken for a change the install made.
        for name, folder in (("Desktop", r"C:\walk\Desktop"), ("Start Menu", r"C:\walk\Start Menu")):
            wine(self.prefix, "reg", "add", SHELL_FOLDERS, "/v", name, "/d", folder, "/f")
        # What an earlier run left in this prefix, so that the first install finds a new user's.
        for log in self.in_temp(LOG_NAME):
            log.unlink()
        for folder in self.handover_folders() + list(self.drive_c.glob("users/*/AppData/Local/com.quenlark.installer")):
            shutil.rmtree(folder)
        wine(self.prefix, "reg", "delete", UNINSTALL_KEYS.rstrip("\\"), "/f", check=False)
        # The screen's DPI that the window's run sets, set before anything is compared.
        wine(self.prefix, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
             "/d", "96", "/f")
        # The machine's policy names the walks' stand-in runtime for the uninstaller too.
        wine(self.prefix, "reg", "add", POLICY, "/v", "quenlark-uninstall.exe", "/t", "REG_SZ",
             "/d", r"C:\chromium-runtime", "/f")

    def run(self, name, program, *args):
        """PROGRAM under Wine, its output in files (a copy it leaves running may hold them)."""
        out, err = self.env.out / f"{name}.out", self.env.out / f"{name}.err"
        with open(out, "w") as stdout, open(err, "w") as stderr:
            ran = subprocess.run([str(WINE_RUN), str(self.prefix), str(program), *args],
                                 stdout=stdout, stderr=stderr, cwd=self.env.out, timeout=300)
        return ran.returncode, out, err

    def files(self):
        """Every path on C: and D:, the links of the profile's folders into the Unix home
        listed but not followed; the install logs are checked on their own (log_rows)."""
        listing = []
        for letter, root in (("C:", self.drive_c), ("D:", self.drive_d)):
            for folder, dirs, names in os.walk(root):
                if Path(folder).name == "Local" and "Quenlark" in dirs:
                    dirs.remove("Quenlark")
                for name in dirs + names:
                    path = Path(folder) / name
                    listing.append(f"{letter}/{path.relative_to(root)}"
                                   + (f" -> {os.readlink(path)}" if path.is_symlink() else ""))
        return sorted(listing)

    def registry(self):
        export = self.env.out / "hkcu.reg"
        export.unlink(missing_ok=True)
        wine(self.prefix, "reg", "export", "HKCU", "Z:" + str(export).replace("/", "\\"), "/y")
        return export.read_bytes().decode("utf-16").splitlines()

    def snapshot(self):
        return self.files(), self.registry()

    def check_as_before(self, checks, before, new_files=()):
        """The drives hold what they held BEFORE and NEW_FILES besides; HKCU is as it was."""
        (files_before, registry_before), (files_after, registry_after) = before, self.snapshot()
        checks.expect(f"on the drives only {', '.join(new_files)} is new" if new_files else "nothing is new on the drives",
                      sorted(set(files_after) - set(files_before)) == sorted(new_files)
                      and set(files_before) <= set(files_after), sorted(set(files_after) ^ set(files_before)))
        checks.expect("reg export HKCU is as before", registry_after == registry_before,
                      "\n".join(list(difflib.unified_diff(registry_before, registry_after, lineterm=""))[:40]))

    def temp_folders(self):
        """The user's temporary folder (where it is in this Wine)."""
        return [folder for temp in ("users/*/Temp", "users/*/AppData/Local/Temp")
                for folder in self.drive_c.glob(temp) if folder.is_dir()]

    def in_temp(self, pattern):
        return [path for folder in self.temp_folders() for path in folder.glob(pattern)]

    def log_path(self):
        return self.temp_folders()[0] / LOG_NAME

    def handover_folders(self):
        return self.in_temp("quenlark-handover-*")


def check_entry(checks, machine, version, drive, install_dir):
    name = "Quenlark" if drive == "C:" else f"Quenlark ({drive})"
    values = reg_query(machine.prefix, UNINSTALL_KEYS + name) or {}
    folder = f"{drive}\\Quenlark"
    uninstaller = f'"{folder}\\quenlark-uninstall.exe" --uninstall'
    # The entry counts the folder as registration left it: the shortcuts made afterwards have
    # since been added to the record.
    record = install_dir / "uninstall.json"
    registered = dict(json.loads(record.read_text(encoding="utf-8")), shortcuts=[])
    size = (sum(p.stat().st_size for p in install_dir.rglob("*") if p.is_file()) - record.stat().st_size
            + len(json.dumps(registered, indent=2, ensure_ascii=False).encode("utf-8")))
    expected = {
        "DisplayName": f"REG_SZ {name}",
        "DisplayIcon": f"REG_SZ {folder}\\quenlark\\quenlark-desktop.exe",
        "DisplayVersion": f"REG_SZ {version}",
        "Publisher": "REG_SZ quenlark",
        "InstallLocation": f"REG_SZ {folder}",
        "UninstallString": f"REG_SZ {uninstaller}",
        "QuietUninstallString": f"REG_SZ {uninstaller} --quiet",
        "EstimatedSize": f"REG_DWORD {hex((size + 1023) // 1024)}",
        "NoModify": "REG_DWORD 0x1",
        "NoRepair": "REG_DWORD 0x1",
    }
    for value, wanted in expected.items():
        checks.expect(f"{name}: {value} reads {wanted}", values.get(value) == wanted, values.get(value))
    # The day the install ran, in the machine's local time (the run may span midnight).
    days = {time.strftime("%Y%m%d", time.localtime(time.time() - back)) for back in (0, 600)}
    checks.expect(f"{name}: InstallDate is the day of the install",
                  values.get("InstallDate", "")[len("REG_SZ "):] in days, values.get("InstallDate"))
    # Whether the Uninstall key was made by this installation: only then may its removal take
    # an empty key along.
    checks.expect(f"{name}: it records whether it made the Uninstall key",
                  values.get("QuenlarkMadeUninstallKey") in ("REG_DWORD 0x1", "REG_DWORD 0x0"),
                  values.get("QuenlarkMadeUninstallKey"))
    checks.expect(f"{name}: no other value", len(values) == 12, sorted(values))
    return values.get("QuietUninstallString", "REG_SZ ")[len("REG_SZ "):]


def wait_until_gone(machine, install_dir, key):
    """The copy's detached clean-up has finished once its folder, the installation and the key
    are gone; the bound only ends a run that failed."""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if not machine.handover_folders() and not install_dir.exists() and reg_query(machine.prefix, key) is None:
            return True
        time.sleep(0.5)
    return False


def uninstall_from_entry(checks, machine, command, drive, install_dir):
    name = "Quenlark" if drive == "C:" else f"Quenlark ({drive})"
    argv = windows_command_line(command)
    checks.expect(f"{name}: the quiet command names the uninstaller in its folder",
                  argv == [f"{drive}\\Quenlark\\quenlark-uninstall.exe", "--uninstall", "--quiet"], argv)
    started = time.monotonic()
    status, _, err = machine.run(f"uninstall-{drive[0]}", *argv)
    ended = time.monotonic()
    checks.expect(f"{name}: the quiet uninstall exits 0", status == 0, err.read_text())
    gone = wait_until_gone(machine, install_dir, UNINSTALL_KEYS + name)
    print(f"---- {name}: the uninstaller ended after {ended - started:.1f} s, "
          f"its copy's clean-up {time.monotonic() - ended:.1f} s later", flush=True)
    checks.expect(f"{name}: the folder with the uninstaller, the key and the copy's folder go "
                  "once the uninstaller has ended", gone,
                  (sorted(p.name for p in install_dir.rglob("*")) if install_dir.exists() else [],
                   machine.handover_folders()))
    checks.expect(f"{name}: nothing on standard error, the copy's included", not err.read_text(), err.read_text())


def links(env):
    return sorted(p.name for folder in (env.desktop, env.start_menu) for p in folder.rglob("*.lnk"))


def install_then_uninstall(env, machine, version, hosts):
    checks = Checks("install_then_uninstall")
    before = machine.snapshot()
    installs = {"C:": machine.drive_c / "Quenlark", "D:": machine.drive_d / "Quenlark"}
    commands = {}
    hosts.start("archive", "archive")
    try:
        for drive, install_dir in installs.items():
            status, out, err = machine.run(f"install-{drive[0]}", env.installer, "--quiet",
                                           *(["--drive", drive] if drive != "C:" else []))
            checks.expect(f"quiet install on {drive} exits 0", status == 0, err.read_text())
            checks.expect(f"quiet install on {drive} prints its progress",
                          f"Installed into {drive}\\Quenlark" in out.read_text(), out.read_text())
            checks.expect(f"the uninstaller is copied into {drive}\\Quenlark",
                          (install_dir / "quenlark-uninstall.exe").is_file())
            commands[drive] = check_entry(checks, machine, version, drive, install_dir)
    finally:
        hosts.stop()
    checks.expect("both shortcuts are made", links(env) == ["Quenlark.lnk", "Quenlark.lnk"], links(env))
    # Whatever the installs started has ended by now, so a start would have left its line.
    checks.expect("the application is not started", wait_for_programs_to_end(env) and not env.marker.exists())

    # D: was installed last, so the shortcuts start its program: its uninstall takes them, and
    # leaves C:'s installation alone.
    uninstall_from_entry(checks, machine, commands["D:"], "D:", installs["D:"])
    checks.expect("both .lnk files are gone", links(env) == [], links(env))
    checks.expect("C:'s installation stays", (installs["C:"] / "quenlark-uninstall.exe").is_file()
                  and reg_query(machine.prefix, UNINSTALL_KEYS + "Quenlark") is not None)
    uninstall_from_entry(checks, machine, commands["C:"], "C:", installs["C:"])
    # The copy ended before its folder went, and it takes the logs along before it ends.
    left = [str(p) for p in machine.drive_c.glob("users/*/AppData/Local/Quenlark")]
    checks.expect("the last uninstall took the install logs along", not left, left)

    log = "C:/" + str(machine.log_path().relative_to(machine.drive_c))
    machine.check_as_before(checks, before, [log])
    return checks.failed


def uninstall_window(env, machine, hosts):
    """The app list's UninstallString opens the uninstall window, its page in the walks'
    Chromium: the question names the folder, Remove, the end, Close; then all is gone as in the
    quiet uninstall."""
    checks = Checks("uninstall_window")
    before = machine.snapshot()
    install_dir = machine.drive_d / "Quenlark"
    hosts.start("archive", "archive")
    try:
        status, _, err = machine.run("install-window", env.installer, "--quiet", "--drive", "D:")
    finally:
        hosts.stop()
    checks.expect("quiet install on D: exits 0", status == 0, err.read_text())
    key = UNINSTALL_KEYS + "Quenlark (D:)"
    line = (reg_query(machine.prefix, key) or {}).get("UninstallString", "REG_SZ ")[len("REG_SZ "):]
    command = windows_command_line(line)
    checks.expect("UninstallString names the uninstaller with --uninstall",
                  command == ["D:\\Quenlark\\quenlark-uninstall.exe", "--uninstall"], command)

    # What a real runtime keeps for the window (the stand-in keeps none): the removal's last
    # step takes it along, and the folder above it once empty.
    local = [folder for folder in machine.drive_c.glob("users/*/AppData/Local") if folder.parts[-3] != "Public"]
    profile = local[0] / "com.quenlark.installer" / "WebView2"
    (profile / "EBWebView").mkdir(parents=True, exist_ok=True)
    (profile / "EBWebView" / "Local State").write_text("{}")

    # The display stays up after the window has closed, for the copy that finishes the removal.
    hold = env.out / "hold-display"
    hold.touch()
    session = WineSession(env, env.out / "uninstall-window", 96, command,
                          {"QUENLARK_WINE_HOLD_DISPLAY": str(hold)})
    try:
        page = session.wait_for_step("stepUninstallConfirm", extra=lambda page: "D:\\Quenlark" in page["text"],
                                     timeout=120)
        checks.expect("the question names the folder", "Remove Quenlark from D:\\Quenlark?" in page["text"],
                      page["text"])
        session.click(page, "btnUninstallConfirm")
        page = session.wait_for_step("stepUninstallDone", timeout=120)
        session.click(page, "btnUninstallClose")
        # The copy removes the uninstaller's file only once the uninstaller has ended.
        gone = wait_until_gone(machine, install_dir, key)
        checks.expect("the folder with the uninstaller, the key and the copy's folder go once the window "
                      "has closed", gone, (install_dir.exists(), machine.handover_folders()))
        hold.unlink()
        checks.expect("Close ended the uninstaller with status 0", session.wait_exit(60) == 0,
                      session.stderr_text())
    except DriveFailure as failure:
        checks.expect("the window is driven to its end", False, str(failure))
    finally:
        hold.unlink(missing_ok=True)
        session.stop()
    checks.expect("both .lnk files are gone", links(env) == [], links(env))
    checks.expect("the window's profile is gone with the folder above it", not profile.parent.exists(),
                  sorted(str(p) for p in profile.parent.rglob("*")) if profile.parent.exists() else [])
    machine.check_as_before(checks, before)
    return checks.failed


def held_folder(env, machine, hosts):
    """A command prompt whose current folder is the install folder holds it: Windows cannot
    remove it then. The quiet uninstall says so with status 1 before the hand-over, keeping the
    uninstaller, its record and the entry; once the prompt has gone, the same command finishes."""
    checks = Checks("held_folder")
    install_dir = machine.drive_c / "Quenlark"
    key = UNINSTALL_KEYS + "Quenlark"
    hosts.start("archive", "archive")
    try:
        status, _, err = machine.run("install-held", env.installer, "--quiet", "--no-desktop-shortcut")
    finally:
        hosts.stop()
    checks.expect("quiet install exits 0", status == 0, err.read_text())
    command = windows_command_line((reg_query(machine.prefix, key) or {}).get("QuietUninstallString", "REG_SZ ")[7:])
    prompt = subprocess.Popen([str(WINE_RUN), str(machine.prefix), "cmd", "/c", "echo ready& ping -n 600 127.0.0.1 >nul"],
                              cwd=install_dir, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              start_new_session=True)
    try:
        checks.expect("the prompt runs in the install folder", "ready" in prompt.stdout.readline())
        status, _, err = machine.run("uninstall-held", *command)
        first = (err.read_text().splitlines() or [""])[0]
        checks.expect("the quiet uninstall exits 1", status == 1, status)
        checks.expect("its message names the folder in use",
                      first.startswith("Cannot remove C:\\Quenlark: another program is using it"), first)
        checks.expect("the uninstaller, its record and the entry stay for another try",
                      (install_dir / "quenlark-uninstall.exe").is_file() and (install_dir / "uninstall.json").is_file()
                      and reg_query(machine.prefix, key) is not None)
        checks.expect("the program is removed meanwhile", not (install_dir / "quenlark").exists())
    finally:
        os.killpg(prompt.pid, signal.SIGKILL)
        prompt.wait()
    status, _, err = machine.run("uninstall-held-again", *command)
    checks.expect("once the prompt has gone the same command exits 0", status == 0, err.read_text())
    checks.expect("and everything goes", wait_until_gone(machine, install_dir, key))
    return checks.failed


ROWS = [
    # (name, options, what the hosts serve or None for no server, status, start of stderr)
    ("bad_option", ["--quiet", "--language", "fr"], None, 2, "--language wants en or zh"),
    ("network", ["--quiet"], None, 4, "Download failed from all sources"),
]


def exit_status_rows(env, machine, hosts):
    checks = Checks("exit_statuses")
    for name, options, serve, wanted, message in ROWS:
        if serve:
            hosts.start(serve, serve)
        try:
            status, _, err = machine.run(name, env.installer, *options)
        finally:
            hosts.stop()
        first = (err.read_text().splitlines() or [""])[0]
        checks.expect(f"{name}: exit status {wanted}", status == wanted, status)
        checks.expect(f"{name}: the failure's message on standard error", first.startswith(message), first)
    return checks.failed


def wait_for_copies(machine):
    """The hand-over copy has ended once cmd has removed its folder; the bound only ends a run
    that failed."""
    deadline = time.monotonic() + 120
    while machine.handover_folders() and time.monotonic() < deadline:
        time.sleep(0.5)


def linked_folder(env, machine, hosts):
    """A link D:\\Quenlark\\data to a folder of the user's (a Unix link, which Windows programs
    under Wine see as a reparse point) before a quiet reinstall and before the quiet uninstall:
    the folder behind it stays whole. (Wine opens a Unix link's target even when asked for the
    link, so there the link itself resists both removals; Windows removes it.)"""
    checks = Checks("linked_folder")
    install_dir = machine.drive_d / "Quenlark"
    link = install_dir / "data"
    outside = env.out / "users-own"
    shutil.rmtree(outside, ignore_errors=True)
    (outside / "inner").mkdir(parents=True)
    (outside / "inner" / "letter.txt").write_text("mine")

    def contents():
        return sorted((str(p.relative_to(outside)), p.read_text() if p.is_file() else "")
                      for p in outside.rglob("*"))

    whole = contents()
    hosts.start("archive", "archive")
    try:
        for run in ("install", "reinstall"):
            if run == "reinstall":
                link.symlink_to(outside, target_is_directory=True)
            status, _, err = machine.run(f"linked-{run}", env.installer, "--quiet", "--drive", "D:")
            checks.expect(f"quiet {run} on D: exits 0", status == 0, err.read_text())
    finally:
        hosts.stop()
    checks.expect("the reinstall leaves the linked folder whole", contents() == whole, contents())

    if not link.is_symlink():
        link.symlink_to(outside, target_is_directory=True)
    key = UNINSTALL_KEYS + "Quenlark (D:)"
    line = (reg_query(machine.prefix, key) or {}).get("QuietUninstallString", "REG_SZ ")[len("REG_SZ "):]
    status, _, err = machine.run("linked-uninstall", *windows_command_line(line))
    wait_for_copies(machine)
    print(f"---- the quiet uninstall over the link exited {status}: {err.read_text().strip()}", flush=True)
    checks.expect("the uninstall leaves the linked folder whole", contents() == whole, contents())

    # What the link left behind on Wine, removed as a user would, then the uninstall finished.
    if link.is_symlink():
        link.unlink()
    if install_dir.exists():
        machine.run("linked-uninstall-again", *windows_command_line(line))
        checks.expect("the uninstall run again finishes the removal", wait_until_gone(machine, install_dir, key),
                      sorted(p.name for p in install_dir.rglob("*")) if install_dir.exists() else [])
    return checks.failed


def convention_rows(env, machine, version):
    """--help, -h, /? and --version of the GUI program, read through pipes as a script reads
    them: the text on standard output, nothing on standard error, status 0."""
    checks = Checks("conventions")
    hosts = [f"localhost:{env.ports['primary']}", f"localhost:{env.ports['mirror']}"]
    usage = ["usage: quenlark-installer", "--quiet", "--log FILE", "/?", "--version", "exit statuses:",
             "  5  the archive failed its signature check"]
    rows = [(["--help"], usage), (["-h"], usage), (["/?"], usage),
            (["--version"], [f"Quenlark Installer {version}", *hosts])]
    for args, wanted in rows:
        ran = subprocess.run([str(WINE_RUN), str(machine.prefix), str(env.installer), *args],
                             capture_output=True, text=True, cwd=env.out, timeout=300)
        name = " ".join(args)
        checks.expect(f"{name}: exit status 0", ran.returncode == 0, ran.returncode)
        checks.expect(f"{name}: standard output holds {wanted}", all(w in ran.stdout for w in wanted), ran.stdout)
        checks.expect(f"{name}: nothing on standard error", not ran.stderr, ran.stderr)
    ran = subprocess.run([str(WINE_RUN), str(machine.prefix), str(env.installer), "--bogus"],
                         capture_output=True, text=True, cwd=env.out, timeout=300)
    checks.expect("an unknown option: exit status 2, the usage on standard error alone",
                  ran.returncode == 2 and ran.stderr.startswith("unknown option --bogus\nusage: ")
                  and not ran.stdout, (ran.returncode, ran.stdout, ran.stderr))
    return checks.failed


def log_rows(env, machine, hosts):
    """A failed and a successful quiet install each print their log's path last; the log lies
    in %LOCALAPPDATA%\\Quenlark\\Logs (or where --log says) and names what happened."""
    checks = Checks("install_log")
    port = env.ports["primary"]
    own_log = machine.drive_c / "walk" / "quiet-install.log"
    rows = [
        ("log_network", ["--quiet"], None, 4,
         [f"GET https://localhost:{port}/quenlark-desktop.zip.minisig?_t=", "no answer",
          "install failed: Download failed from all sources", "exit status 4"]),
        ("log_success", ["--quiet", "--no-desktop-shortcut", "--no-start-menu-shortcut",
                         "--log", r"C:\walk\quiet-install.log"], "archive", 0,
         ["quiet install", "drive table: ", "via direct: status 200, ",
          "signature verdict: the archive matches its signature by key ", "extraction: ",
          "install installed, program in C:\\Quenlark", "exit status 0"]),
    ]
    for name, options, serve, wanted, said in rows:
        if serve:
            hosts.start(serve, serve)
        try:
            status, out, err = machine.run(name, env.installer, *options)
        finally:
            hosts.stop()
        checks.expect(f"{name}: exit status {wanted}", status == wanted, err.read_text())
        last = (out.read_text().splitlines() or [""])[-1]
        checks.expect(f"{name}: the last line names the log", last.startswith("Log: C:\\"), last)
        windows_path = last[len("Log: C:\\"):].replace("\\", "/")
        log = machine.drive_c / windows_path
        if "--log" in options:
            checks.expect(f"{name}: --log puts the log where it says", log == own_log, last)
        else:
            checks.expect(f"{name}: the log is in the user's LocalAppData, Quenlark\\Logs",
                          log.parent.parts[-4:] == ("AppData", "Local", "Quenlark", "Logs")
                          and log.name.startswith("install-"), last)
        text = log.read_text(encoding="utf-8", errors="replace") if log.is_file() else ""
        missing = [w for w in said if w not in text]
        checks.expect(f"{name}: the log names what happened", not missing, f"missing {missing} in:\n{text}")
    return checks.failed


def main(argv):
    version = argv[0]
    env = Env(argv[1:])
    machine = Machine(env)
    hosts = Hosts(env, env.out / "hosts")
    started = time.monotonic()
    failed = install_then_uninstall(env, machine, version, hosts)
    print(f"---- install and uninstall took {time.monotonic() - started:.0f} s", flush=True)
    env.relay = Relay(env.out)
    try:
        failed += uninstall_window(env, machine, hosts)
    finally:
        env.relay.stop()
    failed += held_folder(env, machine, hosts)
    failed += exit_status_rows(env, machine, hosts)
    failed += linked_folder(env, machine, hosts)
    failed += convention_rows(env, machine, version)
    failed += log_rows(env, machine, hosts)
    shutil.rmtree(env.install_dir, ignore_errors=True)
    if failed:
        print("FAILED:\n  " + "\n  ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
