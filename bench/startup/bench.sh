#!/usr/bin/env bash
# Start-up under Xvfb: exec to the page's DOMContentLoaded for the installer (built with the
# benchmark hook) and for a minimal WebKitGTK program loading an empty page from a custom
# scheme, alternating, median of 10 each.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
read -r installer minimal < <(timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  python3 bench/startup/time_startup.py 10 "$build/quenlark-installer" "$build/quenlark-bench-minimal-webview" |
  paste -sd ' ')
echo "# exec to DOMContentLoaded, median of 10: installer $installer ms, minimal WebKitGTK program $minimal ms" >&2

report startup.dom_content_loaded.median "$installer" ms "<=" "$(awk -v m="$minimal" 'BEGIN { printf "%.1f", 1.2 * m }')"
report startup.vs_minimal_webview "$(awk -v i="$installer" -v m="$minimal" 'BEGIN { printf "%.2f", i / m }')" ratio "<=" 1.2
