#!/usr/bin/env python3
"""Builds the demo application archive: the program one folder down (so the installed
program lives in a sub-directory), a few data files, and entries in several methods."""
import sys
import zipfile

def main(program: str, readme: str, out: str) -> None:
    with zipfile.ZipFile(out, "w") as archive:
        def add(name, data, method, mode=0o644):
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = method
            info.create_system = 3  # Unix, so the execute bit travels with the program
            info.external_attr = (0o100000 | mode) << 16
            archive.writestr(info, data)

        with open(program, "rb") as f:
            add("quenlark/quenlark-desktop.exe", f.read(), zipfile.ZIP_DEFLATED, 0o755)
        with open(readme, "rb") as f:
            add("quenlark/README.txt", f.read(), zipfile.ZIP_STORED)
        add("quenlark/data/notes.txt", b"Quenlark demo data\n" * 200, zipfile.ZIP_BZIP2)
        add("quenlark/data/table.csv", b"name,value\n" + b"alpha,1\nbeta,2\n" * 500,
            zipfile.ZIP_LZMA)
        add("quenlark/data/blob.bin", bytes(range(256)) * 64, zipfile.ZIP_DEFLATED)

if __name__ == "__main__":
    main(*sys.argv[1:4])
