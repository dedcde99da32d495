#!/usr/bin/env bash
# Extraction against peer tools on an application-shaped archive of about 400 MB: Deflate
# (ours at one thread and at one thread per core vs unzip, bsdtar, 7z), the same tree as
# Zstandard entries (ours vs 7z, and zstd -d of one comparable stream), the same tree as
# Deflate64 made by 7z (ours both ways vs 7zz and 7z, all their threads); the ISA-L and zlib
# Deflate decoders side by side; our peak memory at each thread count. Tree and archives are
# made once under the bench build directory and reused.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
work="$build/bench-zip"
runs="${QUENLARK_BENCH_ZIP_RUNS:-5}"
here="$PWD/bench/zip"
mkdir -p "$work"

if [[ ! -f "$work/tree.done" ]]; then
  rm -rf "$work/tree"
  python3 "$here/make_app_tree.py" "$work/tree"
  touch "$work/tree.done"
fi
if [[ ! -f "$work/deflate.zip" ]]; then
  (cd "$work/tree" && zip -r -q -6 "$work/deflate.zip.tmp" quenlark)
  mv "$work/deflate.zip.tmp" "$work/deflate.zip"
fi
if [[ ! -f "$work/zstd.zip" ]]; then
  # Each file compressed once by the real tool (level 3, its default); the generator only
  # wraps the frames in ZIP headers. The comparable stream: the same tree as one tar frame.
  rm -rf "$work/zst"
  (cd "$work" && zstd -r -q -3 --output-dir-mirror zst tree)
  python3 tests/fixtures/zip/zipgen.py zstd-tree "$work/tree" "$work/zst/tree" "$work/zstd.zip.tmp"
  tar -cf - -C "$work/tree" quenlark | zstd -q -3 -o "$work/all.tar.zst.tmp"
  mv "$work/all.tar.zst.tmp" "$work/all.tar.zst"
  mv "$work/zstd.zip.tmp" "$work/zstd.zip"
  rm -rf "$work/zst"
fi

if [[ ! -f "$work/deflate64.zip" ]]; then
  (cd "$work/tree" && 7z a -bd -bso0 -tzip -mm=Deflate64 "$work/deflate64.zip.tmp" quenlark)
  mv "$work/deflate64.zip.tmp" "$work/deflate64.zip"
fi

mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f", b / 1048576 }'; }
echo "# archives: Deflate $(mib "$work/deflate.zip") MiB, Deflate64 $(mib "$work/deflate64.zip") MiB, Zstandard $(mib "$work/zstd.zip") MiB," \
  "tree $(du -sm --apparent-size "$work/tree" | cut -f1) MiB in" \
  "$(find "$work/tree" -type f | wc -l) files; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# figure TOOL RESULTS: the median seconds or the peak KiB of one tool from time_runs.py.
seconds() { awk -v t="$1" '$1 == t { print $2 }' <<<"$2"; }
peak() { awk -v t="$1" '$1 == t { print $3 }' <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cores=$(nproc)
ours="ours=$build/quenlark-extract"
ours1="ours1=$build/quenlark-extract"
# extraction LABEL NAME RESULTS TARGET_1 TARGET_ALL: ours at one thread and at one per core
# against the fastest peer; the peak memory of each and what each further thread adds.
extraction() {
  local label=$1 name=$2 results=$3 fastest
  fastest=$(awk '$1 !~ /^ours/ { print $2, $1 }' <<<"$results" | sort -n | head -1)
  echo "# $label, median of $runs (s, load $(cut -d' ' -f1-3 /proc/loadavg)):" $results >&2
  echo "# fastest peer: ${fastest#* }; ours from 1 to $cores threads takes" \
    "$(ratio "$(seconds ours "$results")" "$(seconds ours1 "$results")") of the time" \
    "(ideal $(ratio 1 "$cores"))" >&2
  report "${name}_time_vs_fastest_peer_1_thread" "$(ratio "$(seconds ours1 "$results")" "${fastest%% *}")" ratio "<=" "$4"
  report "${name}_time_vs_fastest_peer_${cores}_threads" "$(ratio "$(seconds ours "$results")" "${fastest%% *}")" ratio "<=" "$5"
  report "${name}_peak_rss_1_thread" "$(peak ours1 "$results")" KiB "<=" 16384
  report "${name}_peak_rss_${cores}_threads" "$(peak ours "$results")" KiB "<=" $((16384 + (cores - 1) * 2048))
  if ((cores > 1)); then
    report "${name}_peak_rss_per_added_thread" \
      "$(awk -v a="$(peak ours "$results")" -v b="$(peak ours1 "$results")" -v n="$cores" 'BEGIN { printf "%.0f", (a - b) / (n - 1) }')" \
      KiB "<=" 2048
  fi
}

deflate=$(python3 "$here/time_runs.py" "$runs" "$work/runs" "$work/deflate.zip" "$ours" unzip bsdtar 7z "$ours1")
extraction Deflate zip_deflate "$deflate" 1.0 0.35

inflate=$("$build/quenlark-bench-inflate" "$work/deflate.zip" 3)
echo "# Deflate decoding CPU seconds, median of 3:" $inflate >&2
report zip_isal_inflate_speedup_over_zlib \
  "$(ratio "$(awk '$1 == "zlib" { print $2 }' <<<"$inflate")" "$(awk '$1 == "isal" { print $2 }' <<<"$inflate")")" \
  ratio ">=" 1.5

zstd=$(python3 "$here/time_runs.py" "$runs" "$work/runs" "$work/zstd.zip" "$ours" 7z "zstd=$work/all.tar.zst")
echo "# Zstandard, median of $runs (s):" $zstd >&2
report zip_zstd_time_vs_7z "$(ratio "$(seconds ours "$zstd")" "$(seconds 7z "$zstd")")" ratio "<=" 1.0
echo "# zstd -d of one comparable stream: ours / zstd -d =" \
  "$(ratio "$(seconds ours "$zstd")" "$(seconds zstd "$zstd")")" >&2
report zip_zstd_peak_rss "$(peak ours "$zstd")" KiB "<=" 16384

# Deflate64 has no library peer: our own decoder against both 7-Zip programs.
deflate64=$(python3 "$here/time_runs.py" "$runs" "$work/runs" "$work/deflate64.zip" "$ours" 7zz 7z "$ours1")
extraction Deflate64 zip_deflate64 "$deflate64" 0.80 0.40
