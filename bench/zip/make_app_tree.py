#!/usr/bin/env python3
"""Builds an application-shaped tree for the extraction benchmark: many small text files
(the machine's C headers) and a few large binaries (its largest shared libraries and
programs), with quenlark-desktop.exe one folder down. usage: make_app_tree.py DEST"""

import os
import shutil
import sys

TEXT_BUDGET = 260 << 20
BINARY_BUDGET = 700 << 20


def text_files():
    for root, dirs, files in os.walk("/usr/include"):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                yield path


def large_binaries():
    found = []
    for top in ("/usr/lib", "/usr/bin"):
        for root, _, files in os.walk(top):
            for name in files:
                path = os.path.join(root, name)
                try:
                    if os.path.islink(path) or os.path.getsize(path) < (40 << 20):
                        continue
                    with open(path, "rb") as f:
                        if f.read(4) == b"\x7fELF":
                            found.append((os.path.getsize(path), path))
                except OSError:
                    continue
    return [path for _, path in sorted(found, reverse=True)]


def copy_within(paths, dest, budget, relative_to=None):
    used = 0
    for path in paths:
        size = os.path.getsize(path)
        if used + size > budget:
            if relative_to is None:
                continue
            break
        target = os.path.join(dest, os.path.relpath(path, relative_to) if relative_to
                              else os.path.basename(path))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)
        used += size


def main(dest):
    app = os.path.join(dest, "quenlark")
    copy_within(text_files(), os.path.join(app, "resources"), TEXT_BUDGET, "/usr/include")
    copy_within(large_binaries(), os.path.join(app, "bin"), BINARY_BUDGET)
    exe = os.path.join(app, "quenlark-desktop.exe")
    shutil.copyfile("/bin/true", exe)
    os.chmod(exe, 0o755)


if __name__ == "__main__":
    main(sys.argv[1])
