#!/usr/bin/python3
"""The Windows installer on a machine without the WebView2 runtime, with a desktop: a native
message box says so in the system's UI language and offers the runtime's download page; the
line on standard error and the exit status stay.

usage: windows_runtime_prompt_test.py WITH_DISPLAY PREFIX INSTALLER.exe PROBE.exe WORK_DIR
The probe starts the installer, reads the box from the window list and answers it No.
"""
import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

WITH_DISPLAY, PREFIX, INSTALLER, PROBE, WORK = sys.argv[1:6]

EXPECTED = {
    "en_US.UTF-8": ("Quenlark Installer",
                    "The Microsoft Edge WebView2 Runtime is not installed on this computer.",
                    "Open Microsoft's download page for the WebView2 Runtime now?"),
    "zh_CN.UTF-8": ("Quenlark 安装程序", "此电脑未安装 Microsoft Edge WebView2 运行时",
                    "现在打开 Microsoft 的 WebView2 运行时下载页面吗？"),
}


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def answered_box(locale):
    work = Path(WORK) / locale
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    program = shutil.copy(INSTALLER, work)
    errors = work / "stderr.txt"
    env = dict(os.environ, LC_ALL=locale)
    run = subprocess.run([WITH_DISPLAY, PREFIX, PROBE, windows_path(program), windows_path(errors)],
                         capture_output=True, text=True, errors="replace", env=env, cwd=work,
                         timeout=240)
    report = {}
    for line in run.stdout.splitlines():
        key, _, value = line.partition(": ")
        report.setdefault(key, []).append(value)
    return run, report, errors.read_text(errors="replace").splitlines()


class RuntimePrompt(unittest.TestCase):
    def test_the_box_in_the_systems_language_then_the_line_and_the_status(self):
        for locale, (title, opening, question) in EXPECTED.items():
            with self.subTest(locale=locale):
                run, report, errors = answered_box(locale)
                self.assertEqual(report.get("title"), [title], run.stdout + run.stderr)
                text = "\n".join(report.get("text", []))
                self.assertIn(opening, text)
                self.assertIn(question, text)
                # Yes opens the page, No only closes the box: two buttons, the system's own.
                self.assertEqual(len(report.get("button", [])), 2, report)
                if locale.startswith("en"):
                    self.assertEqual(report["button"], ["&Yes", "&No"])
                self.assertEqual(report.get("exit"), ["1"])
                failures = [line for line in errors if line.startswith("Failed to setup app: ")]
                self.assertEqual(len(failures), 1, errors)
                self.assertIn("cannot start the WebView2 runtime", failures[0])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
