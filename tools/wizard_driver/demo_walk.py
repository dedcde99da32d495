#!/usr/bin/env python3
"""The demo without a display: walks the installer's wizard in English by itself and saves a
screenshot of each step, then one of the installed program's window.

usage: demo_walk.py INSTALLER HOME WORK_DIR SHOTS_DIR   (run under Xvfb)
With QUENLARK_STILL_BACKGROUND=1 the background is drawn once instead of moving."""
import os
import subprocess
import sys
import time
from pathlib import Path

from installer_session import DriveFailure, InstallerSession
from wizard_walk import Walk, finish, to_progress_step, watch_install


def shoot_application(shots):
    found = subprocess.run(["timeout", "15", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                            "^Quenlark Desktop$"], capture_output=True, text=True).stdout.split()
    if not found:
        return None
    path = shots / "7-application.png"
    subprocess.run(["import", "-window", found[0], str(path)], check=True)
    return path


def main(installer, home, work, shots):
    shots = Path(shots)
    started = time.monotonic()
    session = InstallerSession(installer, Path(home), Path(work),
                               still=os.environ.get("QUENLARK_STILL_BACKGROUND") == "1")
    walk = Walk("en", shots)
    status = 1
    try:
        to_progress_step(session, walk)
        if watch_install(session, walk) == "complete":
            status = finish(session, walk)
        else:
            walk.shoot(session, "5-failure")
            print("The installation failed; the page shows: " + walk.texts_seen.get("failure", ""))
    except DriveFailure as failure:
        print(f"The walk stopped: {failure}")
    finally:
        session.stop()
    print(f"The walk took {time.monotonic() - started:.1f} s")
    application = shoot_application(shots) if status == 0 else None
    for shot in walk.screenshots + ([application] if application else []):
        print(f"  {shot}")
    for problem in walk.problems:
        print(f"  unexpected: {problem}")
    return status


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
