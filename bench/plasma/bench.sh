#!/usr/bin/env bash
# The plasma's frame time at 1100x800 in software rendering, in Chromium and in a WebKitGTK
# window under Xvfb (recorded figures, no target); then the wizard's own timing in Chromium
# with the background drawn in software: the preview walk moving over still, and how far the
# disclaimer countdown is from its 3.35 s; the installer's own window idling with the background
# moving (frames per second, CPU share of one core, the renderer as the page sees it); and the
# demo's whole install walked with the background moving and with it still: the time of one over
# the other, and the CPU the installer and its web processes spent on the moving background, as
# a share of one core over the walk.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
work="$build/bench-plasma"
rm -rf "$work" && mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
# The demo builds with the libraries already built in the user's cache, and keeps its own sandbox.
outer_env=(HOME="$HOME" XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}")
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

read -r fps cpu renderer < <(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  python3 bench/plasma/window_idle.py "$build/quenlark-installer" 10)
gl_renderer=$("$build/quenlark-gl-renderer-probe" || true)
# A renderer that draws in software paces the field to stay within half a core.
min_fps=20
[[ "$gl_renderer $renderer" =~ software|llvmpipe|softpipe|SwiftShader ]] && min_fps=5
report window_idle_frames_per_second "$fps" fps ">=" "$min_fps" |
  sed "s|\$| (renderer: $gl_renderer; the page sees: $renderer)|"
report window_idle_cpu_percent_of_one_core "$cpu" % "<=" 50

# The demo drives itself only without a display. Prints the walk's seconds and the CPU seconds
# of the installer and its web processes.
walk() {
  env -u DISPLAY -u WAYLAND_DISPLAY "${outer_env[@]}" QUENLARK_STILL_BACKGROUND="$1" \
    python3 bench/plasma/program_cpu.py build/demo/quenlark-installer scripts/demo |
    awk '/^The walk took/ { walk = $4 } /^program_cpu_s/ { cpu = $2 } END { print walk, cpu }'
}
read -r still_walk still_cpu < <(walk 1)
read -r moving_walk moving_cpu < <(walk 0)
echo "# demo install walk: still $still_walk s ($still_cpu s CPU), moving $moving_walk s ($moving_cpu s CPU)" >&2
report install_walk_moving_over_still "$(awk -v m="$moving_walk" -v s="$still_walk" 'BEGIN { printf "%.2f", m / s }')" ratio "<=" 1.10
report install_cpu_percent_of_one_core \
  "$(awk -v m="$moving_cpu" -v s="$still_cpu" -v w="$moving_walk" 'BEGIN { printf "%.0f", 100 * (m - s) / w }')" % "<=" 50
