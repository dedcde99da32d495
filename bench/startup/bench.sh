#!/usr/bin/env bash
# Start-up under Xvfb: exec to the page's DOMContentLoaded for the installer (built with the
# benchmark hook) and for a minimal WebKitGTK program loading an empty page from a custom
# scheme, alternating, median of 10 each; once as the machine is, once with every core kept
# busy by a spinning process. Under load the web process dominates both programs and hides
# the installer's own cost, so the target applies to the first pair; run it on a quiet
# machine (the load average is printed with it).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"

# Prints "INSTALLER_MS INSTALLER_FIRST_FRAME_MS MINIMAL_MS MINIMAL_FIRST_FRAME_MS".
medians() {
  timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    python3 bench/startup/time_startup.py 10 "$build/quenlark-installer" \
    "$build/quenlark-bench-minimal-webview" | paste -sd ' '
}

load=$(cut -d' ' -f1 /proc/loadavg)
read -r installer installer_frame minimal minimal_frame < <(medians)
echo "# exec to DOMContentLoaded, median of 10 (load average $load): installer $installer ms, minimal WebKitGTK program $minimal ms" >&2
echo "# exec to the page's first frame: installer $installer_frame ms, minimal WebKitGTK program $minimal_frame ms" >&2

spinners=()
for ((i = 0; i < $(nproc); i++)); do
  sh -c 'while :; do :; done' &
  spinners+=($!)
done
read -r loaded_installer _ loaded_minimal _ < <(medians)
kill "${spinners[@]}"
echo "# the same with $(nproc) spinning processes: installer $loaded_installer ms, minimal WebKitGTK program $loaded_minimal ms" >&2

report startup.dom_content_loaded.median "$installer" ms "<=" "$(awk -v m="$minimal" 'BEGIN { printf "%.1f", 1.05 * m }')"
report startup.vs_minimal_webview "$(awk -v i="$installer" -v m="$minimal" 'BEGIN { printf "%.2f", i / m }')" ratio "<=" 1.05
# The whole page's first frame against an empty page's: what the user waits for, no target.
printf 'startup.first_frame_vs_minimal_webview %s ratio no target\n' \
  "$(awk -v i="$installer_frame" -v m="$minimal_frame" 'BEGIN { printf "%.2f", i / m }')"
printf 'startup.vs_minimal_webview_under_load %s ratio no target\n' \
  "$(awk -v i="$loaded_installer" -v m="$loaded_minimal" 'BEGIN { printf "%.2f", i / m }')"
