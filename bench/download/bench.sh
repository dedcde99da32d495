#!/usr/bin/env bash
# Download throughput against the curl command-line tool, the cost of the signature check,
# progress events and peak memory. Serves a 1 GiB and a 100 MiB file over HTTPS from the local
# download server (test CA and publisher key pair made here, each file signed by minisign),
# fetches each with our download step (signature checked) and with curl, and the 1 GiB file
# again with the check off, five times alternating, and compares medians. Files live under the
# bench build directory and are reused; keys and signatures are made afresh.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/report.sh

build="${QUENLARK_BENCH_BUILD:-$PWD/build/bench}"
work="$build/bench-download"
runs=5
mkdir -p "$work"

for size_mib in 100 1024; do
  file="$work/body-${size_mib}m.bin"
  if [[ ! -f "$file" || $(stat -c %s "$file") -ne $((size_mib * 1048576)) ]]; then
    head -c $((size_mib * 1048576)) /dev/urandom >"$file"
  fi
done
rm -rf "$work/certs" "$work/signing"
tools/download_server/make_test_certs.sh "$work/certs"
mkdir -p "$work/signing"
minisign -G -W -p "$work/signing/publisher.pub" -s "$work/signing/publisher.key" >/dev/null
public_key=$(grep '^RW' "$work/signing/publisher.pub")
for size_mib in 100 1024; do  # signed under the name the installer asks for
  ln -sfn "$work/body-${size_mib}m.bin" "$work/signing/quenlark-desktop.zip"
  minisign -S -s "$work/signing/publisher.key" -m "$work/signing/quenlark-desktop.zip" \
    -x "$work/signing/body-${size_mib}m.minisig" >/dev/null
done

# 127.0.0.1 serves the 1 GiB file, localhost the 100 MiB one, each with its signature.
signature=/quenlark-desktop.zip.minisig
cat >"$work/scenario.json" <<JSON
{"routes": [{"host": "127.0.0.1", "file": "$work/body-1024m.bin"},
            {"host": "127.0.0.1", "path": "$signature", "file": "$work/signing/body-1024m.minisig"},
            {"host": "localhost", "file": "$work/body-100m.bin"},
            {"host": "localhost", "path": "$signature", "file": "$work/signing/body-100m.minisig"}]}
JSON
rm -f "$work/ready"
"$build/quenlark-download-server" --scenario "$work/scenario.json" \
  --cert "$work/certs/server.pem" --key "$work/certs/server.key" --ready-file "$work/ready" >/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$work/out.bin"' EXIT
for _ in $(seq 100); do [[ -f "$work/ready" ]] && break; sleep 0.05; done
port=$(cat "$work/ready")

# measure OUTPUT COMMAND...: runs the command with its standard output into OUTPUT; prints
# its wall seconds, its peak resident memory in KiB and its CPU seconds (user and system).
# GNU time takes the peak: a child forked by a larger program counts that program's pages,
# carried until exec, as its own.
measure() {
  local output=$1 start end
  shift
  start=$(date +%s.%N)
  /usr/bin/time -f '%M %U %S' -o "$work/peak" "$@" >"$output" || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s.%N)
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')" \
    "$(tail -1 "$work/peak" | awk '{ printf "%d %.2f", $1, $2 + $3 }')"
}
ours() {  # HOST [CLIENT OPTION...]; the client's own report goes to $work/last.json
  local host=$1
  shift
  measure "$work/last.json" "$build/quenlark-download-client" --out "$work/out.bin" \
    --primary "$host:$port" --mirror "$host:$port" --ca "$work/certs/ca.pem" "$@"
}
checked() { ours "$1" --public-key "$public_key"; }
unchecked() { ours "$1" --signatures off; }
theirs() {
  measure /dev/null curl -sS --fail --cacert "$work/certs/ca.pem" -o "$work/out.bin" \
    "https://$1:$port/quenlark-desktop.zip?_t=1"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours_seconds=() unchecked_seconds=() curl_seconds=() rss_1g=() rss_100m=() events=0
ours_cpu=() unchecked_cpu=()
for _ in $(seq $runs); do
  read -r s r c < <(checked 127.0.0.1); ours_seconds+=("$s"); rss_1g+=("$r"); ours_cpu+=("$c")
  cmp -s "$work/out.bin" "$work/body-1024m.bin" || { echo "download differs from the file" >&2; exit 1; }
  events=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["events"])' "$work/last.json")
  read -r s _ < <(theirs 127.0.0.1); curl_seconds+=("$s")
  read -r s _ c < <(unchecked 127.0.0.1); unchecked_seconds+=("$s"); unchecked_cpu+=("$c")
  read -r _ r _ < <(checked localhost); rss_100m+=("$r")
done

ours_median=$(printf '%s\n' "${ours_seconds[@]}" | median)
unchecked_median=$(printf '%s\n' "${unchecked_seconds[@]}" | median)
curl_median=$(printf '%s\n' "${curl_seconds[@]}" | median)
# The check's own cost: the client's CPU seconds with it less those without it. On a machine
# whose cores also run the local server's encryption, the check's share of the wall time
# says more about the machine than about the check.
check_cpu=$(awk -v on="$(printf '%s\n' "${ours_cpu[@]}" | median)" \
  -v off="$(printf '%s\n' "${unchecked_cpu[@]}" | median)" 'BEGIN { printf "%.2f", on - off }')
rss_1g_max=$(printf '%s\n' "${rss_1g[@]}" | sort -n | tail -1)
rss_100m_max=$(printf '%s\n' "${rss_100m[@]}" | sort -n | tail -1)
awk -v o="$ours_median" -v c="$curl_median" 'BEGIN {
  printf "# 1 GiB over HTTPS, median of 5: ours %.3f s (%.0f MiB/s), curl %.3f s (%.0f MiB/s)\n",
         o, 1024 / o, c, 1024 / c }' >&2
awk -v o="$ours_median" -v u="$unchecked_median" 'BEGIN {
  printf "# 1 GiB, signature check on %.3f s (%.0f MiB/s), off %.3f s (%.0f MiB/s)\n",
         o, 1024 / o, u, 1024 / u }' >&2

report download_throughput_vs_curl "$(awk -v o="$ours_median" -v c="$curl_median" 'BEGIN { printf "%.2f", c / o }')" ratio ">=" 0.9
printf 'download_signature_check_cpu_1gib %s s no target (%s cores, load %s)\n' \
  "$check_cpu" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
report download_signature_check_on_vs_off \
  "$(awk -v o="$ours_median" -v u="$unchecked_median" 'BEGIN { printf "%.2f", u / o }')" ratio ">=" 0.95
report download_progress_events_1gib "$events" events ">=" 100
report download_peak_rss_100mib "$rss_100m_max" KiB "<=" 65536
report download_peak_rss_1gib "$rss_1g_max" KiB "<=" 65536
report download_peak_rss_growth_1gib_over_100mib \
  "$(awk -v a="$rss_1g_max" -v b="$rss_100m_max" 'BEGIN { printf "%.2f", a / b }')" ratio "<=" 1.1
