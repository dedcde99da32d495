#!/usr/bin/env python3
"""Runs a command and adds up the CPU time of every process that runs PROGRAM, together with the
processes below it (the web view's helpers), while the command runs. Passes the command's
output through, then prints "program_cpu_s SECONDS" and exits with the command's status.

usage: program_cpu.py PROGRAM COMMAND [ARG...]"""
import os
import subprocess
import sys
import time

from process_cpu import TICKS_PER_S, cpu_ticks_by_process, descendants

POLL_S = 0.1


def running(program):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def main():
    program, command = os.path.realpath(sys.argv[1]), sys.argv[2:]
    child = subprocess.Popen(command)
    # The last reading of each process: what it used up to its last poll before it ended.
    last = {}
    while child.poll() is None:
        for pid in running(program):
            last.update(cpu_ticks_by_process(descendants(pid)))
        time.sleep(POLL_S)
    print(f"program_cpu_s {sum(last.values()) / TICKS_PER_S:.2f}", flush=True)
    return child.returncode


if __name__ == "__main__":
    sys.exit(main())
