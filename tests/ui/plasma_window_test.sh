#!/usr/bin/env bash
# The background in the real installer window under Xvfb: the bands left and right of the
# wizard show a violet field, not the page's flat colour, and the field moves.
# usage: plasma_window_test.sh INSTALLER WORK_DIR
# WORK_DIR gets the sandbox home and the screenshots (kept for a look after a failure).
set -uo pipefail

if [[ "${1:-}" != --inside-xvfb ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --inside-xvfb "$@"
fi
shift
installer=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"

"$installer" >"$work/installer.out" 2>"$work/installer.err" &
installer_pid=$!
trap 'kill "$installer_pid" 2>/dev/null; wait "$installer_pid" 2>/dev/null' EXIT

fail() { echo "FAIL $1"; exit 1; }
pass() { echo "PASS $1"; }

# Left and right of the wizard's centred content, below the window buttons.
BANDS=("280x740+0+60" "280x740+820+60")

# band_figures PNG: "red green blue deviation" in 1/255 steps over both bands: the largest
# value of each channel and the spread. The page colour #0a0a0f alone gives "10 10 15 0";
# where the field is bright it approaches its tint (180, 151, 207) at the half strength the
# page shows it at: about (95, 80, 111).
band_figures() {
  local crops=() band
  for band in "${BANDS[@]}"; do crops+=("(" "$1" -crop "$band" +repage ")"); done
  convert "${crops[@]}" +append -format \
    '%[fx:round(255*maxima.r)] %[fx:round(255*maxima.g)] %[fx:round(255*maxima.b)] %[fx:round(255*standard_deviation)]' info:
}
field_shows() {  # RED GREEN BLUE DEVIATION
  (($3 >= 40 && $1 - $2 >= 5 && $3 - $1 >= 5 && $4 >= 4))
}

find_window() {
  local found
  for ((i = 0; i < 60; i++)); do
    found=$(xdotool search --onlyvisible --limit 1 --name '^Quenlark Installer$' 2>/dev/null | head -1)
    [[ -n "$found" ]] && { echo "$found"; return; }
    sleep 0.5
  done
}

win=$(find_window)
[[ -n "$win" ]] || fail "the installer opens its window ($(head -c 400 "$work/installer.err"))"

# The page loads and compiles its shader in software; wait for the first frames.
figures="0 0 0 0"  # until a screenshot is taken
for ((i = 0; i < 40; i++)); do
  if import -window "$win" "$work/first.png" 2>/dev/null; then
    figures=$(band_figures "$work/first.png")
    field_shows $figures && break
  fi
  sleep 0.5
done
field_shows $figures || fail "a violet field behind the wizard (brightest red, green, blue; spread: $figures)"
pass "a violet field behind the wizard (brightest red, green, blue; spread: $figures)"

sleep 2
import -window "$win" "$work/later.png" || fail "second screenshot"
changes=()
for band in "${BANDS[@]}"; do
  rmse=$(compare -metric RMSE "$work/first.png[$band]" "$work/later.png[$band]" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
  changes+=("$(awk -v v="$rmse" 'BEGIN { printf "%d", 255 * v + 0.5 }')")
done
# Two seconds move the field by 0.8 units: every band changes, not just a flicker somewhere.
((changes[0] >= 2 && changes[1] >= 2)) || fail "the field flows (band changes ${changes[*]} in 1/255)"
pass "the field flows (band changes ${changes[*]} in 1/255)"
