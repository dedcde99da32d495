#!/usr/bin/python3
"""The Windows installer executable: its start without the WebView2 runtime, and its resources.

usage: windows_installer_test.py WINE_RUN PREFIX INSTALLER.exe WORK_DIR
Runs with Debian's interpreter, whose python3-pefile reads the executable.
"""
import os
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

WINE_RUN, PREFIX, INSTALLER, WORK = sys.argv[1:5]
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
# Windows' own libraries: the C runtime every version ships and the system's API DLLs.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "shlwapi.dll", "ole32.dll", "oleaut32.dll", "bcrypt.dll", "crypt32.dll",
               "ws2_32.dll", "version.dll", "msvcrt.dll", "secur32.dll", "iphlpapi.dll",
               "normaliz.dll", "wldap32.dll", "dwmapi.dll", "shcore.dll", "userenv.dll",
               "winhttp.dll"}


def resource(pe, kind, number):
    for group in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if group.id != kind:
            continue
        for entry in group.directory.entries:
            if entry.id == number:
                data = entry.directory.entries[0].data.struct
                return pe.get_data(data.OffsetToData, data.Size)
    return None


class Startup(unittest.TestCase):
    def test_without_the_runtime_it_opens_no_window_and_fails_with_one_line(self):
        # Alone in an empty folder: nothing beside the executable is needed to get this far.
        alone = os.path.join(WORK, "alone")
        shutil.rmtree(alone, ignore_errors=True)
        os.makedirs(alone)
        program = shutil.copy(INSTALLER, alone)
        # Wine's window trace names every window created, by class and title.
        env = dict(os.environ, WINEDEBUG="trace+win")
        run = subprocess.run([WINE_RUN, PREFIX, program], capture_output=True, text=True,
                             errors="replace", env=env, cwd=alone, timeout=240)
        output = (run.stdout + run.stderr).splitlines()
        failures = [line for line in output if line.startswith("Failed to setup app: ")]
        self.assertNotEqual(run.returncode, 0)
        self.assertEqual(len(failures), 1, "\n".join(output[-40:]))
        self.assertIn("WebView2", failures[0])
        # (Without a desktop the message box that says so cannot show: see the runtime
        # prompt test.)
        created = [line for line in output if "trace:win:" in line
                   and "QuenlarkInstallerWindow" in line]
        self.assertEqual(created, [])


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(INSTALLER)

    def test_is_a_gui_program_importing_only_windows_own_libraries(self):
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        imported = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertIn("kernel32.dll", imported)
        self.assertEqual(imported - SYSTEM_DLLS, set())

    def test_version_resource(self):
        strings = {}
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.assertEqual(strings, {"CompanyName": "quenlark", "FileDescription": "quenlark-installer",
                                   "FileVersion": "0.1.0", "ProductName": "quenlark-installer",
                                   "ProductVersion": "0.1.0"})
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00000001, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00000001, 0))

    def test_icon_group_32512_holds_48_32_and_16_pixels_at_32_bits(self):
        group = resource(self.pe, RT_GROUP_ICON, 32512)
        self.assertIsNotNone(group)
        _, kind, count = pefile.struct.unpack_from("<HHH", group, 0)
        self.assertEqual((kind, count), (1, 3))
        images = []
        for i in range(count):
            width, height, _, _, _, bits, _, number = pefile.struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * i)
            image = resource(self.pe, RT_ICON, number)
            header_width, header_height, _, header_bits = pefile.struct.unpack_from("<iiHH", image, 4)
            self.assertEqual((header_width, header_height, header_bits), (width, 2 * height, 32))
            # Not a blank square: the picture's alpha channel shapes it.
            alpha = image[40 + 3:40 + width * height * 4:4]
            self.assertGreater(len(set(alpha)), 1)
            images.append((width, height, bits))
        self.assertEqual(images, [(48, 48, 32), (32, 32, 32), (16, 16, 32)])

    def test_manifest(self):
        manifest = resource(self.pe, RT_MANIFEST, 1)
        self.assertIsNotNone(manifest)
        root = ElementTree.fromstring(manifest)
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
        identities = root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
        self.assertEqual([(i.get("name"), i.get("version")) for i in identities],
                         [("Microsoft.Windows.Common-Controls", "6.0.0.0")])
        level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
        self.assertEqual(level.get("level"), "asInvoker")
        awareness = root.find("v3:application/v3:windowsSettings/ws2016:dpiAwareness", ns)
        self.assertEqual(awareness.text.split(",")[0].strip(), "PerMonitorV2")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
