#!/usr/bin/env bash
# The plasma's frame time at 1100x800 in software rendering, in Chromium and in a WebKitGTK
# window under Xvfb. Recorded figures only: there is no target, so no verdict is printed.
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
work="$build/bench-plasma"
rm -rf "$work" && mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"

xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  node bench/plasma/frame_time.mjs --frames 20 --webkit-probe "$build/quenlark-webkit-page-probe" |
  while read -r name value unit; do printf '%s %s %s no target\n' "$name" "$value" "$unit"; done
