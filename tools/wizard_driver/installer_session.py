"""One run of the installer in a real window, seen and operated from outside as a person would:
xdotool clicks and keys on its window, ImageMagick screenshots. What the page shows is read
through the test builds' page-state file (SIGUSR1 asks the installer to write it)."""
import json
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

PROXY_VARIABLES = {"https_proxy", "http_proxy", "all_proxy", "no_proxy"}


class DriveFailure(Exception):
    """The wizard did not reach what the driver waited for."""


class PageUnreadable(DriveFailure):
    """The page could not be read this time (for example while it was still loading)."""


def sandbox_environment(home, runtime_dir):
    """The caller's environment with HOME and the runtime directory in the sandbox, and no XDG
    or proxy variables, so drive C:, the shortcut folders and the log all stay in the sandbox."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("XDG_") and name.lower() not in PROXY_VARIABLES}
    env.update(HOME=str(home), XDG_RUNTIME_DIR=str(runtime_dir))
    return env


def run(*command):
    return subprocess.run([str(part) for part in command], check=True, capture_output=True, text=True).stdout


def still_background(home):
    """The desktop setting "no animations" in the sandbox home: the page then draws its
    background once instead of every frame (for pictures that must not move, and to compare
    with the moving background)."""
    settings = Path(home) / ".config" / "gtk-3.0" / "settings.ini"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text("[Settings]\ngtk-enable-animations=false\n")


class InstallerSession:
    def __init__(self, program, home, work_dir, still=False, args=()):
        if still:
            still_background(home)
        self.work_dir = Path(work_dir)
        self.work_dir.mkdir(parents=True, exist_ok=True)
        self.runtime_dir = self.work_dir / "run"
        self.runtime_dir.mkdir(mode=0o700, exist_ok=True)
        self.state_file = self.work_dir / "page-state.json"
        self.stderr_path = self.work_dir / "installer.err"
        env = sandbox_environment(home, self.runtime_dir)
        env["QUENLARK_TEST_PAGE_STATE"] = str(self.state_file)
        with open(self.stderr_path, "w") as errors:
            self.process = subprocess.Popen([str(program), *args], env=env, stdout=subprocess.DEVNULL, stderr=errors)
        self.window = self._find_window()

    def _find_window(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise DriveFailure(f"the installer exited with {self.process.returncode} before its window opened: "
                                   + self.stderr_path.read_text()[-2000:])
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                    "--name", "^Quenlark Installer$"], capture_output=True, text=True)
            if found.stdout.split():
                return found.stdout.split()[0]
            time.sleep(0.2)
        raise DriveFailure("the installer's window did not appear")

    # ---- seeing ----

    def state(self):
        """The page as it is now, and drawn: {"step", "text", "controls": {key: {x, y, disabled,
        classes}}}; only visible controls are listed."""
        # Generous: on a loaded machine with a software renderer the page can be starved for
        # tens of seconds, and this bound is only there to end a hung run.
        deadline = time.monotonic() + 60
        # A request made while the page is being replaced (the first load) is dropped with the
        # old document, or answered with an error, so it is repeated until a state comes.
        last_error = None
        while True:
            self.state_file.unlink(missing_ok=True)
            text = self._request_state(deadline, last_error)
            if not text.startswith("error:"):
                return json.loads(text)
            last_error = text
            time.sleep(0.1)

    def _request_state(self, deadline, last_error):
        next_request = 0.0
        while not self.state_file.exists():
            if self.process.poll() is not None:
                raise DriveFailure(f"the installer exited with {self.process.returncode}")
            now = time.monotonic()
            if now > deadline:
                if last_error:
                    raise PageUnreadable("reading the page failed: " + last_error)
                raise DriveFailure("the installer did not report its page state")
            if now >= next_request:
                self.process.send_signal(signal.SIGUSR1)
                next_request = now + 3
            time.sleep(0.02)
        return self.state_file.read_text()

    def wait_for(self, what, predicate, timeout=30):
        deadline = time.monotonic() + timeout
        page = {"step": None, "text": ""}
        while True:
            try:
                page = self.state()
                if predicate(page):
                    return page
            except PageUnreadable:
                pass
            if time.monotonic() > deadline:
                raise DriveFailure(f"timed out waiting for {what}; the page shows {page['step']}: {page['text'][:400]!r}")
            time.sleep(0.1)

    def wait_for_step(self, step, what=None, extra=lambda page: True, timeout=30):
        page = self.wait_for(what or step, lambda page: page["step"] == step and extra(page), timeout)
        # A click within half a second of the last move is dropped by the page, as it would be
        # for a person clicking that fast.
        time.sleep(0.6)
        return self.state()

    def screenshot(self, path):
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        self.state()
        # The drawn frame still has to reach the window.
        time.sleep(0.2)
        run("import", "-window", self.window, path)
        return Path(path)

    # ---- operating ----

    def click(self, page, control):
        where = page["controls"].get(control)
        if where is None:
            raise DriveFailure(f"{control} is not on screen; the page shows {page['step']}")
        run("xdotool", "mousemove", "--window", self.window, where["x"], where["y"], "click", "1")

    def keys(self, *names):
        run("xdotool", "windowfocus", "--sync", self.window)
        run("xdotool", "key", "--clearmodifiers", "--delay", "80", *names)

    # ---- ending ----

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            windows = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid), "--name", "."],
                                     capture_output=True, text=True).stdout.split()
            # Where it hangs, for whoever reads the failure (when gdb is at hand).
            backtrace = self.work_dir / "hang-backtrace.txt"
            if shutil.which("gdb"):
                with open(backtrace, "w") as out:
                    subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-ex", "thread apply all bt"],
                                   stdout=out, stderr=subprocess.STDOUT, timeout=60, check=False)
            raise DriveFailure(f"the installer was still running {timeout} s later with {len(windows)} "
                               f"windows (threads, with gdb: {backtrace})") from None

    def stderr_text(self):
        return self.stderr_path.read_text(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
