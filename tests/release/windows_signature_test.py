#!/usr/bin/python3
"""The Authenticode signature of a built Windows installer, read back by osslsigncode and pefile.

usage: windows_signature_test.py SIGNED.exe CA.pem PRODUCT_URL WORK_DIR
CA.pem is the throw-away authority that issued the signing certificate. Runs with Debian's
interpreter, whose python3-pefile reads the executable.
"""
import os
import shutil
import struct
import subprocess
import sys
import unittest

import pefile

SIGNED, CA, PRODUCT_URL, WORK = sys.argv[1:5]
WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0200, 0x0002


def verify(program, ca):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", program],
                          capture_output=True, text=True, errors="replace")


def section_offset(name):
    pe = pefile.PE(SIGNED, fast_load=True)
    section = next(s for s in pe.sections if s.Name.rstrip(b"\0") == name)
    return section.PointerToRawData + section.SizeOfRawData // 2


class Verification(unittest.TestCase):
    def test_verifies_against_the_issuing_authority(self):
        run = verify(SIGNED, CA)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("Signature verification: ok", run.stdout)
        self.assertIn("Message digest algorithm  : SHA256", run.stdout)
        self.assertIn("Text description: Quenlark Installer", run.stdout)
        self.assertIn(f"URL description: {PRODUCT_URL}", run.stdout)

    def test_fails_against_another_authority(self):
        other = os.path.join(WORK, "other-ca")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-nodes", "-keyout", other + ".key", "-out", other + ".pem", "-days", "1",
                        "-subj", "/CN=Another throw-away CA"], check=True, capture_output=True)
        self.assertNotEqual(verify(SIGNED, other + ".pem").returncode, 0)

    def test_fails_after_one_byte_changes(self):
        cases = {"code": section_offset(b".text"), "resources": section_offset(b".rsrc")}
        for place, offset in cases.items():
            with self.subTest(place=place):
                changed = os.path.join(WORK, f"changed-{place}.exe")
                shutil.copy(SIGNED, changed)
                with open(changed, "r+b") as program:
                    program.seek(offset)
                    byte = program.read(1)[0]
                    program.seek(offset)
                    program.write(bytes([byte ^ 0x01]))
                run = verify(changed, CA)
                self.assertNotEqual(run.returncode, 0, run.stdout)


class SecurityDirectory(unittest.TestCase):
    def test_holds_one_pkcs7_certificate_at_the_end_of_the_file(self):
        pe = pefile.PE(SIGNED)
        entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
        size = os.path.getsize(SIGNED)
        # Its address is a file offset, not a virtual one; the table is the file's tail.
        self.assertGreater(entry.Size, 0)
        self.assertEqual(entry.VirtualAddress + entry.Size, size)
        length, revision, kind = struct.unpack_from("<IHH", pe.__data__, entry.VirtualAddress)
        self.assertEqual((revision, kind), (WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA))
        self.assertLessEqual(length, entry.Size)

    def test_checksum_is_that_of_the_signed_file(self):
        pe = pefile.PE(SIGNED)
        self.assertNotEqual(pe.OPTIONAL_HEADER.CheckSum, 0)
        self.assertEqual(pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum())


if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
