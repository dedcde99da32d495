#!/usr/bin/env bash
# The real window under Xvfb: the harness runs the shell with the bridge test page; this
# script checks the window from outside (size, title, class, icon, frame, size hints),
# moves it by its drag strip, drops a file on it, toggles the inspector, presses the zoom keys, and closes it
# while an asynchronous task runs. Then the installer itself opens its window.
# usage: window_test.sh HARNESS INSTALLER DROP_SOURCE
set -uo pipefail

if [[ "${1:-}" != --inside-xvfb ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$0" --inside-xvfb "$@"
fi
shift
harness=$1 installer=$2 drop_source=$3
work=$(mktemp -d)
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

passed=0 failed=0
ok() { echo "PASS $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1"; failed=$((failed + 1)); }
expect() { if [[ "$2" == "$3" ]]; then ok "$1"; else bad "$1: expected '$3', got '$2'"; fi; }
expect_match() { if grep -qE -- "$3" <<<"$2"; then ok "$1"; else bad "$1: no '$3' in: $2"; fi; }

wait_for_line() {  # FILE PATTERN SECONDS
  for ((i = 0; i < $3 * 10; i++)); do grep -qE -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}
# Only the mapped window: the toolkit's hidden client-leader window carries the same title.
main_window() { xdotool search --sync --onlyvisible --limit 1 --name '^Quenlark Installer$' 2>/dev/null | head -1; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}'; }

check_window_from_outside() {  # WINDOW
  read -r x y w h < <(geometry "$1")
  expect "inner size" "${w}x${h}" "1100x800"
  local props
  props=$(xprop -id "$1")
  expect_match "title" "$props" '^_NET_WM_NAME\(UTF8_STRING\) = "Quenlark Installer"$'
  expect_match "program name" "$props" '^WM_CLASS\(STRING\) = "com.quenlark.installer"'
  expect_match "icon 48x48" "$props" 'Icon \(48 x 48\)'
  expect_match "no frame" "$props" '^_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0'
  expect_match "fixed minimum size" "$props" 'program specified minimum size: 1100 by 800'
  expect_match "fixed maximum size" "$props" 'program specified maximum size: 1100 by 800'
}

drag() {  # FROM_X FROM_Y DX DY
  xdotool mousemove "$1" "$2" mousedown 1
  for step in 1 2 3 4 5; do
    xdotool mousemove "$(($1 + $3 * step / 5))" "$(($2 + $4 * step / 5))"
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.3
}

# --- the bridge test page in the harness ---------------------------------------------------
out="$work/harness.out"
# A local page whose script would report that it ran, for the frame check.
echo "<script>parent.postMessage('file ran', '*')</script>" >"$work/probe.html"
"$harness" "index.html?probe=file://$work/probe.html" >"$out" 2>"$work/harness.err" &
pids+=($!)
harness_pid=$!
if ! wait_for_line "$out" '^DONE ' 90; then
  bad "page tests did not finish"; cat "$out" "$work/harness.err"; exit 1
fi
grep -E '^(PASS|FAIL) ' "$out"
passed=$((passed + $(grep -c '^PASS ' "$out")))
failed=$((failed + $(grep -c '^FAIL ' "$out")))

win=$(main_window)
check_window_from_outside "$win"

read -r x y _ _ < <(geometry "$win")
drag $((x + 300)) $((y + 20)) 150 100
read -r x2 y2 _ _ < <(geometry "$win")
expect "drag strip moves the window" "$((x2 - x)),$((y2 - y))" "150,100"
drag $((x2 + 1100 - 40)) $((y2 + 20)) 120 80
read -r x3 y3 _ _ < <(geometry "$win")
expect "a no-drag element inside the strip does not move it" "$x3,$y3" "$x2,$y2"

"$drop_source" "$work/probe.html" 2>/dev/null &
pids+=($!)
if source_win=$(timeout 20 xdotool search --sync --onlyvisible --limit 1 --name '^drop source$') && [[ -n "$source_win" ]]; then
  read -r sx sy _ _ < <(geometry "$source_win")
  drop_file() {  # TO_X TO_Y
    xdotool mousemove $((sx + 100)) $((sy + 100)) mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
      xdotool mousemove $((sx + 100 + ($1 - sx - 100) * step / 8)) $((sy + 100 + ($2 - sy - 100) * step / 8))
      sleep 0.15
    done
    # The drop counts only once the page has answered the last move.
    sleep 0.5
    xdotool mousemove_relative 1 1
    sleep 0.5
    xdotool mouseup 1
    sleep 0.5
  }
  drop_file $((x3 + 900)) $((y3 + 200))  # on the page's drop zone
  drop_file $((x3 + 900)) $((y3 + 600))  # where nothing takes the drop
  xdotool windowfocus --sync "$win" key d
  wait_for_line "$out" '^DROP ' 10
  expect "a dropped file reaches the page and is never opened" "$(grep '^DROP ' "$out")" \
    "DROP entered=true dropped=uri-list stayed=yes"
else
  bad "the drop source opens"
fi

xdotool mousemove $((x3 + 500)) $((y3 + 400)) click 1
xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+shift+i
if inspector=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name 'Inspector' 2>/dev/null) && [[ -n "$inspector" ]]; then
  ok "Ctrl+Shift+I opens the inspector in its own window"
  read -r _ _ w h < <(geometry "$win")
  expect "the window keeps its size with the inspector open" "${w}x${h}" "1100x800"
  xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+shift+i
  sleep 1
  if xdotool search --onlyvisible --name 'Inspector' >/dev/null 2>&1; then bad "Ctrl+Shift+I closes the inspector"; else ok "Ctrl+Shift+I closes the inspector"; fi
else
  bad "Ctrl+Shift+I opens the inspector in its own window"
fi

xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+plus ctrl+equal ctrl+minus
xdotool mousemove $((x3 + 500)) $((y3 + 400)) keydown ctrl click 4 click 4 keyup ctrl
xdotool key z
wait_for_line "$out" '^ZOOM ' 10
expect "zoom keys are off" "$(grep '^ZOOM ' "$out")" "ZOOM innerWidth=1100 innerHeight=800 dpr=1"

start=$(date +%s%N)
xdotool key c
wait_for_line "$out" '^CLOSING' 10
wait "$harness_pid"
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
expect "closing exits with success" "$status" "0"
if ((elapsed_ms < 5000)); then ok "closing does not wait for a running task (${elapsed_ms} ms)"; else bad "closing took ${elapsed_ms} ms"; fi

# --- the page's process lost: the frameless window could not be closed, so the shell ends ---
"$harness" >"$work/crash.out" 2>"$work/crash.err" &
crash_pid=$!
pids+=($crash_pid)
if wait_for_line "$work/crash.out" '^PASS ' 60 && web_process=$(pgrep -P "$crash_pid" -x WebKitWebProces); then
  kill -KILL "$web_process"
  status=0
  wait "$crash_pid" || status=$?
  expect "a lost web view process ends the shell with one line" "$(grep -v '^$' "$work/crash.err" | tail -1)" \
    "Failed to run app: the web view's process crashed"
  if ((status != 0)); then ok "a lost web view process: failure status"; else bad "a lost web view process: failure status"; fi
else
  bad "the page's process of a second harness is found"
fi

# --- the installer itself --------------------------------------------------------------------
"$installer" >"$work/installer.out" 2>"$work/installer.err" &
installer_pid=$!
pids+=($installer_pid)
win=$(timeout 60 bash -c "$(declare -f main_window); main_window")
if [[ -n "$win" ]]; then
  check_window_from_outside "$win"
  for _ in $(seq 50); do [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$win" ]] && break; sleep 0.1; done
  expect "the installer takes focus at start" "$(xdotool getwindowfocus 2>/dev/null)" "$win"
else
  bad "the installer opens its window"
fi
kill "$installer_pid" 2>/dev/null

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$installer" >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
expect "without a display: one line on standard error" "$(cat "$work/nodisplay.err")" "Failed to setup app: cannot open the display"
if ((status != 0)); then ok "without a display: failure status"; else bad "without a display: failure status"; fi

echo "$passed passed, $failed failed"
((failed == 0))
