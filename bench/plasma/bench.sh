#!/usr/bin/env bash
# The plasma's frame time at 1100x800 in software rendering, in Chromium and in a WebKitGTK
# window under Xvfb (recorded figures, no target); then the wizard's own timing in Chromium
# with the background drawn in software: the preview walk moving over still, and how far the
# disclaimer countdown is from its 3.35 s.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
work="$build/bench-plasma"
rm -rf "$work" && mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"

xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  node bench/plasma/frame_time.mjs --frames 20 --webkit-probe "$build/quenlark-webkit-page-probe" |
  while read -r name value unit; do printf '%s %s %s no target\n' "$name" "$value" "$unit"; done

timing=$(node bench/plasma/wizard_timing.mjs "$build/page-dist")
printf '%s\n' "$timing" | grep -v -e _over_ -e countdown_ | while read -r name value unit; do
  printf '%s %s %s no target\n' "$name" "$value" "$unit"
done
figure() { printf '%s\n' "$timing" | awk -v n="$1" '$1 == n { print $2 }'; }
report wizard_walk_moving_over_still "$(figure wizard_walk_moving_over_still)" ratio "<=" 1.15
countdown=$(figure countdown_s_moving)
report countdown_s_off_3.35 "$(awk -v c="$countdown" 'BEGIN { d = c - 3.35; printf "%.2f", d < 0 ? -d : d }')" s "<=" 0.15
