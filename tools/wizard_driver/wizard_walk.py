"""Walks the installer's wizard through its six steps as a person would, taking a screenshot
of each step, and notes what the page showed on the way for the caller to check."""
import re
import time
from dataclasses import dataclass, field

from installer_session import DriveFailure

# What the person expects to read, by language.
TEXTS = {
    "en": {
        "disclaimer": "IMPORTANT — READ CAREFULLY", "start": "Start Install", "next": "Next",
        "free": "GB free", "path": "Install path: {drive}\\Quenlark", "downloading": "Downloading...",
        "extracting": "Extracting files...",
        "failed": "Installation failed. Please check your network and try again.", "retry": "Retry",
        "no_space": "Not enough free space on this drive. Free some space, or choose another drive.",
        "back": "Back",
        "launch": "Get Started", "desktop": "Desktop Shortcut", "start_menu": "Start Menu",
    },
    "zh": {
        "disclaimer": "重要 — 请仔细阅读", "start": "开始安装", "next": "下一步",
        "free": "可用", "path": "安装路径: {drive}\\Quenlark", "downloading": "正在下载...",
        "extracting": "正在解压...", "failed": "安装失败，请检查网络后重试。", "retry": "重试",
        "no_space": "此驱动器的可用空间不足。请释放一些空间，或选择其他驱动器。", "back": "上一步",
        "launch": "开始使用", "desktop": "桌面快捷方式", "start_menu": "开始菜单",
    },
}

PERCENT = re.compile(r"(?m)^(\d+(?:\.\d+)?)%$")


@dataclass
class Walk:
    """What one walk saw: the page text of each step, the progress the page recorded showing
    (percentage and status text, in order), the screenshots, and anything that differed from
    what a person expects."""
    language: str
    shots_dir: object
    drive: str = "C:"
    texts_seen: dict = field(default_factory=dict)
    progress_shown: list = field(default_factory=list)
    screenshots: list = field(default_factory=list)
    problems: list = field(default_factory=list)

    def expect(self, what, ok, detail=""):
        if not ok:
            self.problems.append(f"{what}{': ' + detail if detail else ''}")

    def expect_text(self, page, *keys):
        for key in keys:
            wanted = TEXTS[self.language][key].format(drive=self.drive)
            self.expect(f"{page['step']} shows {wanted!r}", wanted in page["text"], repr(page["text"][:300]))

    def shoot(self, session, name):
        self.screenshots.append(session.screenshot(self.shots_dir / f"{name}.png"))


def to_progress_step(session, walk):
    """Steps 1 to 4: GO, the language, the disclaimer's countdown, the walk's drive (C: by
    keyboard, another by a click)."""
    page = session.wait_for_step("stepWelcome", extra=lambda page: "btnGo" in page["controls"], timeout=60)
    walk.shoot(session, "1-welcome")
    session.click(page, "btnGo")

    page = session.wait_for_step("stepLanguage")
    capsule = f"lang {walk.language}"
    session.click(page, capsule)
    page = session.wait_for("the language capsule", lambda page: "active" in page["controls"][capsule]["classes"])
    walk.shoot(session, "2-language")
    session.click(page, "btnLangOk")

    session.wait_for("the disclaimer", lambda page: page["step"] == "stepDisclaimer")
    page = session.wait_for("the end of the countdown", lambda page: not page["controls"]["btnStartInstall"]["disabled"], timeout=15)
    # Judged by the page's record, not by when the driver looked: under load the first look can
    # come after the countdown ended.
    moments = page["record"]["moments"]
    shown, usable = moments.get("stepDisclaimer shown"), moments.get("btnStartInstall usable")
    walk.expect("the start button waits for its countdown", shown is not None and usable is not None and usable - shown >= 3000,
                str(moments))
    walk.texts_seen["stepDisclaimer"] = page["text"]
    walk.expect_text(page, "disclaimer", "start")
    time.sleep(0.5)  # the label fades in
    walk.shoot(session, "3-disclaimer")
    session.click(page, "btnStartInstall")

    card = f"drive {walk.drive}"
    page = session.wait_for_step("stepLocation", "the drive cards", lambda page: card in page["controls"])
    if walk.drive == "C:":
        session.keys("Tab", "space")
    else:
        session.click(page, card)
    page = session.wait_for(f"{card} selected", lambda page: "selected" in page["controls"][card]["classes"])
    walk.texts_seen["stepLocation"] = page["text"]
    walk.expect_text(page, "next", "free", "path")
    walk.expect("Next is usable once a drive is chosen", page["controls"]["btnNext"]["disabled"] is False)
    walk.shoot(session, "4-location")
    session.click(page, "btnNext")
    session.wait_for("the progress step", lambda page: page["step"] == "stepProgress")


def watch_install(session, walk, on_progress=None, deadline_s=600):
    """Follows the progress step until the completion step or the failure block shows, and keeps
    the progress the page recorded showing. `on_progress(session, page, percent)` may act while
    the download runs; returning True stops the watch. An install that reaches neither end
    within `deadline_s` is reported as stuck, so that the run's report still comes out."""
    shot_taken = False
    deadline = time.monotonic() + deadline_s
    while True:
        if time.monotonic() > deadline:
            raise DriveFailure(f"the install reached neither its end nor a failure in {deadline_s} s")
        page = session.state()
        walk.progress_shown = page["record"]["progress"]
        if page["step"] == "stepComplete":
            return "complete"
        if "btnRetry" in page["controls"]:
            walk.texts_seen["failure"] = page["text"]
            return "failed"
        found = PERCENT.search(page["text"])
        if page["step"] == "stepProgress" and found:
            percent = float(found.group(1))
            if not shot_taken and 0 < percent < 100:
                walk.shoot(session, "5-progress")
                shot_taken = True
            if on_progress and on_progress(session, page, percent):
                return "stopped"
        time.sleep(0.05)


def finish(session, walk, exit_timeout=30):
    """Step 6: checks it, presses Get Started and waits for the installer to end."""
    page = session.wait_for_step("stepComplete")
    walk.texts_seen["stepComplete"] = page["text"]
    walk.expect_text(page, "launch", "desktop", "start_menu")
    for option in ("optDesktop", "optStartMenu"):
        walk.expect(f"{option} starts checked", "checked" in page["controls"][option]["classes"])
    walk.shoot(session, "6-complete")
    session.click(page, "btnLaunch")
    return session.wait_exit(exit_timeout)


def no_room_then_back(session, walk, checks):
    """On a drive without room: the page names the disk instead of the network (with Back and
    Retry), and Back leads to the drive choice again, with Next waiting for a new choice."""
    wanted = TEXTS[walk.language]
    to_progress_step(session, walk)
    outcome = watch_install(session, walk)
    text = walk.texts_seen.get("failure", "")
    checks.expect("the disk-space sentence shows with Back and Retry, not the network one",
                  outcome == "failed" and all(wanted[key] in text for key in ("no_space", "back", "retry"))
                  and wanted["failed"] not in text, text)
    walk.shoot(session, "5-no-space")
    session.click(session.state(), "btnErrorBack")
    page = session.wait_for("the drive cards again", lambda page: page["step"] == "stepLocation"
                            and "drive D:" in page["controls"] and "selected" not in page["controls"]["drive D:"]["classes"])
    checks.expect("Next waits for a new choice", page["controls"]["btnNext"]["disabled"] is True)
