#!/usr/bin/env python3
"""Times exec -> DOMContentLoaded for each program, alternating, RUNS times each.

usage: time_startup.py RUNS PROGRAM...
Each program writes "bench dom-content-loaded NANOSECONDS" (the monotonic clock) to its
standard error when its page's DOMContentLoaded fires; the time taken just before the
program is started is subtracted. Prints one line per program: its median in milliseconds.
"""
import os
import subprocess
import sys
import tempfile
import time

MARK = "bench dom-content-loaded "


def time_one(program, home):
    environment = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"))
    start = time.monotonic_ns()
    child = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=environment, text=True)
    try:
        for line in child.stderr:
            if line.startswith(MARK):
                return (int(line[len(MARK):]) - start) / 1e6
        raise SystemExit(f"{program} ended without reaching DOMContentLoaded")
    finally:
        child.terminate()
        child.wait(timeout=30)


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def main():
    runs, programs = int(sys.argv[1]), sys.argv[2:]
    times = {program: [] for program in programs}
    with tempfile.TemporaryDirectory() as home:
        os.mkdir(os.path.join(home, "run"), 0o700)
        for program in programs:  # one unmeasured start each, so that both find warm caches
            time_one(program, home)
        for _ in range(runs):
            for program in programs:
                times[program].append(time_one(program, home))
    for program in programs:
        print(f"{median(times[program]):.1f}")


if __name__ == "__main__":
    main()
