#!/usr/bin/env bash
# Bridge speed in the real window under Xvfb: the shell harness loads the benchmark page,
# which times 1,000 sequential invoke round trips and 10,000 events emitted from a worker
# thread to one page listener, and prints its figures as "BENCH name value".
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
harness="$build/tests/shell/quenlark-shell-harness"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"

HOME="$work" XDG_RUNTIME_DIR="$work/run" timeout 300 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$harness" bench-bridge.html >"$work/out" 2>"$work/err" || true
figure() { awk -v n="$1" '$1 == "BENCH" && $2 == n { print $3 }' "$work/out"; }
if ! grep -q '^BENCH done' "$work/out"; then
  echo "bridge benchmark did not finish:" >&2; cat "$work/out" "$work/err" >&2; exit 1
fi

received=$(figure events.received)
in_order=$(figure events.in_order)
elapsed=$(figure events.elapsed)
echo "# $(figure roundtrip.count) round trips timed; mean by the page's clock $(figure roundtrip.mean_by_page_clock) ms" >&2
echo "# 10,000 events: $received received, in order: $in_order, $elapsed ms" >&2
report bridge.roundtrip.median "$(figure roundtrip.median)" ms "<=" 1
report bridge.roundtrip.p99 "$(figure roundtrip.p99)" ms "<=" 5
report bridge.events_10000.complete_in_order "$in_order" flag ">=" 1
[[ "$elapsed" == timeout ]] && elapsed=10000
report bridge.events_10000.elapsed "$elapsed" ms "<=" 500
