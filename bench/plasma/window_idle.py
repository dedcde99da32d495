#!/usr/bin/env python3
"""The installer's window idling on its first step with the background moving: frames drawn
per second and the CPU used by the installer and its web processes, as a share of one core.

usage: window_idle.py INSTALLER SECONDS   (run under Xvfb; INSTALLER built with the benchmark
hooks, which report the background's draw count once a second)
Prints "FRAMES_PER_SECOND CPU_PERCENT_OF_ONE_CORE RENDERER", the renderer as the page sees it."""
import os
import subprocess
import sys
import tempfile
import threading
import time

from process_cpu import TICKS_PER_S, cpu_ticks, descendants

WARM_UP_S = 3


def main():
    installer, seconds = sys.argv[1], float(sys.argv[2])
    with tempfile.TemporaryDirectory() as home:
        os.mkdir(os.path.join(home, "run"), 0o700)
        env = {name: value for name, value in os.environ.items() if not name.startswith("XDG_")}
        env.update(HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"))
        child = subprocess.Popen([installer], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, env=env, text=True)
        draws = []  # (count, monotonic ns)
        renderer = []
        loaded = threading.Event()

        def read_reports():
            for line in child.stderr:
                parts = line.split()
                if parts[:2] == ["bench", "dom-content-loaded"]:
                    loaded.set()
                elif parts[:2] == ["bench", "renderer"]:
                    renderer.append(" ".join(parts[2:-1]))
                elif parts[:2] == ["bench", "draws"]:
                    draws.append((int(parts[2]), int(parts[3])))

        threading.Thread(target=read_reports, daemon=True).start()
        try:
            if not loaded.wait(120):
                raise SystemExit("the installer's page did not load")
            time.sleep(WARM_UP_S)
            pids = descendants(child.pid)
            first_draws, first_ticks, started = len(draws), cpu_ticks(pids), time.monotonic()
            time.sleep(seconds)
            ticks, elapsed = cpu_ticks(pids) - first_ticks, time.monotonic() - started
            window = draws[first_draws - 1:] if first_draws else draws
            if len(window) < 2:
                raise SystemExit("the page reported no draw counts")
            (count0, ns0), (count1, ns1) = window[0], window[-1]
            fps = (count1 - count0) / ((ns1 - ns0) / 1e9)
            print(f"{fps:.1f} {100 * ticks / TICKS_PER_S / elapsed:.0f} {renderer[0] if renderer else '?'}")
        finally:
            child.terminate()
            child.wait(timeout=30)


if __name__ == "__main__":
    main()
