#!/usr/bin/env python3
"""Times exec -> DOMContentLoaded for each program, alternating, RUNS times each.

usage: time_startup.py [--phases] RUNS PROGRAM...
Each program writes "bench WHAT NANOSECONDS" (the monotonic clock) to its standard error at
each phase of its start, "bench dom-content-loaded NS" when its page's DOMContentLoaded fires
and right after it "bench timing JSON", the page's performance entries; the time taken just
before the program is started is subtracted. Prints one line per program: its medians in
milliseconds to DOMContentLoaded and to the page's first frame ("bench first-frame NS", the
first animation frame). With --phases it prints instead, for each program, the median of every phase
in milliseconds from exec (assets: the end of serving, and the serving time itself), and the
page's own timings.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

PREFIX = "bench "
DONE = "dom-content-loaded"
FIRST_FRAME = "first-frame"


def descendants_started(pid, start):
    """{"exec COMMAND": ms from exec} for each process below PID, from its start time in
    /proc (clock ticks since boot, which the monotonic clock also counts here)."""
    found, pending = {}, [pid]
    tick_ms = 1e3 / os.sysconf("SC_CLK_TCK")
    while pending:
        parent = pending.pop()
        try:
            for task in os.listdir(f"/proc/{parent}/task"):
                with open(f"/proc/{parent}/task/{task}/children") as children:
                    for child in children.read().split():
                        pending.append(int(child))
                        with open(f"/proc/{child}/stat") as stat:
                            text = stat.read()
                        name = text[text.index("(") + 1:text.rindex(")")]
                        ticks = int(text[text.rindex(")") + 2:].split()[19])
                        found.setdefault(f"exec {name}", ticks * tick_ms - start / 1e6)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return found


def run_one(program, home):
    """One start of PROGRAM: {phase: ms from exec}, with the page's timing entries."""
    environment = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"))
    start = time.monotonic_ns()
    child = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=environment, text=True)
    phases, page = {}, []
    try:
        for line in child.stderr:
            if not line.startswith(PREFIX):
                continue
            what, _, nanoseconds = line[len(PREFIX):].rstrip("\n").rpartition(" ")
            if what.startswith("timing "):
                page = json.loads(what[len("timing "):])
                return {**phases, **descendants_started(child.pid, start)}, page
            if what.startswith("asset "):  # "asset KEY MICROSECONDS"
                what, _, took = what.rpartition(" ")
                phases.setdefault(what + " (serving)", int(took) / 1e3)
            phases.setdefault(what, (int(nanoseconds) - start) / 1e6)
        if DONE in phases and FIRST_FRAME in phases:
            return phases, page
        raise SystemExit(f"{program} ended before DOMContentLoaded and its first frame")
    finally:
        child.terminate()
        child.wait(timeout=30)


def page_phases(entries):
    """The page's own view, in ms: its navigation's milestones and each resource's fetch."""
    found = {}
    for entry in entries:
        if entry.get("entryType") == "navigation":
            for key in ("responseEnd", "domInteractive", "domContentLoadedEventStart"):
                found[f"page {key}"] = entry[key]
        elif entry.get("entryType") == "resource":
            name = entry["name"].split("/", 3)[-1]
            found[f"page fetch /{name}"] = entry["responseEnd"] - entry["startTime"]
    return found


def main():
    arguments = sys.argv[1:]
    phases_wanted = arguments[0] == "--phases"
    if phases_wanted:
        arguments = arguments[1:]
    runs, programs = int(arguments[0]), arguments[1:]
    records = {program: [] for program in programs}
    with tempfile.TemporaryDirectory() as home:
        os.mkdir(os.path.join(home, "run"), 0o700)
        for program in programs:  # one unmeasured start each, so that both find warm caches
            run_one(program, home)
        for _ in range(runs):
            for program in programs:
                phases, page = run_one(program, home)
                records[program].append({**phases, **page_phases(page)})
    for program in programs:
        if not phases_wanted:
            medians = [statistics.median(run[phase] for run in records[program])
                       for phase in (DONE, FIRST_FRAME)]
            print(" ".join(f"{median:.1f}" for median in medians))
            continue
        print(f"{program}, median of {runs} (ms):")
        names = sorted({name for run in records[program] for name in run},
                       key=lambda name: statistics.median(
                           run[name] for run in records[program] if name in run))
        for name in names:
            values = [run[name] for run in records[program] if name in run]
            print(f"  {statistics.median(values):9.1f}  {name}")


if __name__ == "__main__":
    main()
