#!/usr/bin/env python3
"""Times extraction tools on one archive, each run into a fresh directory, tools taking
turns so that background load falls on all of them alike. Prints per tool:
NAME MEDIAN_SECONDS PEAK_RSS_KIB. The first round's outputs of the first two tools must
be identical.

usage: time_runs.py RUNS WORKDIR ARCHIVE TOOL...
TOOL is one of: ours=PATH_TO_QUENLARK_EXTRACT (one thread per processor), oursN=PATH (at
most N threads), unzip, bsdtar, 7z, 7zz, zstd=FILE.zst. Every tree made by ours or oursN
must equal the first tool's."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time


def command(tool, archive, out):
    name, _, arg = tool.partition("=")
    ours = re.fullmatch(r"ours(\d*)", name)
    if ours:
        # The step deletes its archive: give each run a link of its own, made untimed.
        staged = os.path.join(out, "quenlark_download.zip")
        os.link(archive, staged)
        threads = ["--threads", ours.group(1)] if ours.group(1) else []
        return [arg] + threads + [staged, out]
    if name == "unzip":
        return ["unzip", "-qo", archive, "-d", out]
    if name == "bsdtar":
        return ["bsdtar", "-xf", archive, "-C", out]
    if name in ("7z", "7zz"):
        return [name, "x", "-y", "-bso0", "-bsp0", f"-o{out}", archive]
    if name == "zstd":
        return ["zstd", "-d", "-q", "-f", arg, "-o", os.path.join(out, "all")]
    raise SystemExit(f"unknown tool {tool}")


def run_once(tool, archive, out):
    os.makedirs(out)
    argv = command(tool, archive, out)
    # The peak comes from GNU time: a child forked by Python would count Python's own
    # pages, which it carries until exec, as its peak.
    peak_file = out + ".peak"
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + argv,
                          stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"{tool.split('=')[0]} failed with {done.returncode}: {argv}")
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    os.remove(peak_file)
    return elapsed, peak


def same_output(ours, reference):
    # Only the first two tools extract the same tree (a zstd run writes one file).
    if subprocess.run(["diff", "-rq", ours, reference]).returncode != 0:
        raise SystemExit(f"{ours} and {reference} differ")


def main():
    runs, workdir, archive, tools = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    times = {tool: [] for tool in tools}
    peaks = {tool: 0 for tool in tools}
    for round_index in range(runs):
        outs = []
        for tool in tools:
            out = os.path.join(workdir, f"run-{round_index}-{tool.split('=')[0]}")
            shutil.rmtree(out, ignore_errors=True)
            elapsed, peak = run_once(tool, archive, out)
            times[tool].append(elapsed)
            peaks[tool] = max(peaks[tool], peak)
            outs.append(out)
            if round_index > 0:
                shutil.rmtree(out)
        if round_index == 0:
            same_output(outs[0], outs[1])
            for tool, out in zip(tools[2:], outs[2:]):
                if tool.startswith("ours"):
                    same_output(out, outs[0])
            for out in outs:
                shutil.rmtree(out)
    for tool in tools:
        print(tool.split("=")[0], f"{statistics.median(times[tool]):.3f}", peaks[tool])


if __name__ == "__main__":
    main()
