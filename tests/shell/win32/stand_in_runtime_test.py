#!/usr/bin/python3
"""The installer as shipped, finding the stand-in web view as its runtime by itself.

usage: stand_in_runtime_test.py WITH_DISPLAY PREFIX INSTALLER.exe STAND_IN.dll
The machine's runtime policy names the stand-in's folder for the installer's file name; the
SDK's loader, linked into the installer, finds it there. The stand-in loads the page, asks for
the drives once and closes the window as the page's close button does, and writes what
happened to stand_in.log, read back here.
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

WITH_DISPLAY, PREFIX, INSTALLER, STAND_IN = sys.argv[1:5]
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts/windows/wine_run")
POLICY = r"HKLM\Software\Policies\Microsoft\Edge\WebView2\BrowserExecutableFolder"


def wine(*arguments):
    subprocess.run([WINE_RUN, PREFIX, *arguments], check=True, capture_output=True, timeout=240)


class InstallerWithTheStandInRuntime(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wine()  # makes the prefix on first use
        runtime = os.path.join(PREFIX, "drive_c", "stand-in-runtime")
        shutil.rmtree(runtime, ignore_errors=True)
        library = os.path.join(runtime, "EBWebView", "x64")
        os.makedirs(library)
        shutil.copy(STAND_IN, os.path.join(library, "EmbeddedBrowserWebView.dll"))
        folder = os.path.join(PREFIX, "drive_c", "installer")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        program = shutil.copy(INSTALLER, folder)
        wine("reg", "add", POLICY, "/v", os.path.basename(program), "/t", "REG_SZ",
             "/d", r"C:\stand-in-runtime", "/f")
        # The window's display is the one its prefix's server first meets.
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=PREFIX))
        cls.ended = subprocess.run([WITH_DISPLAY, PREFIX, program], capture_output=True, text=True,
                                 errors="replace", cwd=folder, timeout=240)
        log = os.path.join(runtime, "EBWebView", "x64", "stand_in.log")
        with open(log, encoding="utf-8") if os.path.exists(log) else open(os.devnull) as file:
            cls.log = file.read().splitlines()

    def context(self):
        return "\n".join(["log:", *self.log, "output:", self.ended.stdout[-3000:],
                          self.ended.stderr[-3000:]])

    def test_loads_the_page_answers_the_drives_and_ends_with_the_close_button(self):
        self.assertEqual(self.ended.returncode, 0, self.context())
        self.assertTrue(any(line.startswith("environment asked") for line in self.log),
                        self.context())
        served = [line.split() for line in self.log if line.startswith("served ")]
        self.assertTrue(any(uri.endswith("/index.html") and status == "200"
                            for _, status, uri, _ in served), self.context())
        self.assertTrue(all(status == "200" and int(size) > 0 for _, status, _, size in served),
                        self.context())
        self.assertIn("closing", self.log, self.context())
        self.assertIn("controller closed yes", self.log)
        self.assertIn("calls off the window's thread 0", self.log)
        self.assertIn("live objects 0 ", self.log)

    def test_the_drive_query_names_c_with_its_free_space(self):
        replies = [line[len("posted 1:"):] for line in self.log if line.startswith("posted 1:")]
        self.assertEqual(len(replies), 1, self.context())
        answer = json.loads(replies[0])
        self.assertTrue(answer["ok"], replies[0])
        drives = {drive["letter"]: drive for drive in answer["value"]}
        self.assertIn("C:", drives, replies[0])
        # Drive C: is the prefix's folder: its free space is that file system's, give or take
        # what other tests wrote meanwhile.
        disk = os.statvfs(PREFIX)
        self.assertAlmostEqual(drives["C:"]["free_bytes"], disk.f_bavail * disk.f_frsize,
                               delta=1 << 30)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
