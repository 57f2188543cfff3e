#!/usr/bin/env bash
# zebrant serve against bwip-js's Node server (one worker a core), both on
# loopback on this machine in the same run: wrk with keep-alive connections,
# every request for another code. Runs of the two alternate (paired), and
# each row reports the median requests a second and p99 latency of every run,
# with their range. Then, unless MEMORY_REQUESTS=0, the service's resident
# size over MEMORY_REQUESTS requests (default 1,000,000) after a warm-up.
#
#   bench/service_vs_bwip.sh [RUNS] [SECONDS]      # default 5 runs of 10 s a row
#   MEMORY_REQUESTS=1000000 bench/service_vs_bwip.sh 0   # the resident size alone
#
# ZEBRANT (default build/cli/zebrant), WRK_THREADS (2), WRK_CONNECTIONS (32);
# bwip-js@4 is installed by npm into BWIP_DIR (default build/bench-bwip).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
seconds=${2:-10}
zebrant=${ZEBRANT:-build/cli/zebrant}
threads=${WRK_THREADS:-2}
connections=${WRK_CONNECTIONS:-32}
export BWIP_DIR=${BWIP_DIR:-$PWD/build/bench-bwip}
memory_requests=${MEMORY_REQUESTS:-1000000}
lua=$PWD/bench/service_requests.lua

if [ ! -f "$BWIP_DIR/node_modules/bwip-js/package.json" ]; then
  mkdir -p "$BWIP_DIR"
  npm install --prefix "$BWIP_DIR" --no-audit --no-fund --silent bwip-js@4
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebrant-bench-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

"$zebrant" serve --listen 127.0.0.1:0 >"$scratch/serve.out" 2>"$scratch/serve.err" &
pids+=($!)
zebrant_pid=$!
for _ in $(seq 100); do
  zebrant_port=$(sed -n 's|^Serving barcodes at http://127.0.0.1:\([0-9]*\)/$|\1|p' "$scratch/serve.out")
  [ -n "$zebrant_port" ] && break
  sleep 0.1
done
bwip_port=$((zebrant_port + 1))
node bench/service_bwip_server.mjs "$bwip_port" >"$scratch/bwip.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  curl -sf -o /dev/null "http://127.0.0.1:$bwip_port/?bcid=code128&text=A" && break
  sleep 0.1
done

# One run of wrk: "requests/s p99-ms errors requests".
measure() {
  wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$lua" "$1" -- "$2" |
    sed -n 's/^RESULT //p'
}

# Median and range of a column of numbers.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                       printf "%.1f [%.1f-%.1f]", m, v[1], v[NR] }'
}

rows=(
  "Code 128 PNG|/barcode/code128.png?data=|/?bcid=code128&backgroundcolor=FFFFFF&includetext&text="
  "QR Code SVG|/barcode/qr.svg?data=|/svg?bcid=qrcode&text="
  "Data Matrix PNG|/barcode/datamatrix.png?data=|/?bcid=datamatrix&backgroundcolor=FFFFFF&text="
)
echo "wrk -t$threads -c$connections, $runs paired runs of ${seconds}s, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %-26s %-22s %-26s %-22s %s\n' row "zebrant req/s" "zebrant p99 ms" "bwip-js req/s" "bwip-js p99 ms" ratio
for row in "${rows[@]}"; do
  [ "$runs" = 0 ] && break
  IFS='|' read -r name ours theirs <<<"$row"
  : >"$scratch/ours" && : >"$scratch/theirs"
  for _ in $(seq "$runs"); do
    measure "http://127.0.0.1:$zebrant_port" "$ours" >>"$scratch/ours"
    measure "http://127.0.0.1:$bwip_port" "$theirs" >>"$scratch/theirs"
  done
  errors=$(awk '{ e += $3 } END { print e + 0 }' "$scratch/ours" "$scratch/theirs")
  ratio=$(paste "$scratch/ours" "$scratch/theirs" | awk '{ print $1 / $5 }' | summary)
  printf '%-16s %-26s %-22s %-26s %-22s %s%s\n' "$name" "$(cut -d' ' -f1 "$scratch/ours" | summary)" \
    "$(cut -d' ' -f2 "$scratch/ours" | summary)" "$(cut -d' ' -f1 "$scratch/theirs" | summary)" \
    "$(cut -d' ' -f2 "$scratch/theirs" | summary)" "$ratio" "$([ "$errors" = 0 ] || echo " ($errors errors)")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

[ "$memory_requests" = 0 ] && exit 0
# Resident size of the service: after a warm-up of 100,000 requests, then
# every tenth of MEMORY_REQUESTS more (Code 128 PNG, a new code each).
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$zebrant_pid/status"; }
# The warm-up's length from the rate of a first few seconds.
seconds=3
rate=$(measure "http://127.0.0.1:$zebrant_port" "/barcode/code128.png?data=" | cut -d' ' -f1)
slice=$(awk -v r="$rate" -v n="$memory_requests" 'BEGIN { s = n / 10 / r; print (s < 1) ? 1 : int(s + 0.5) }')
seconds=$(awk -v r="$rate" 'BEGIN { s = 100000 / r; print (s < 1) ? 1 : int(s + 0.5) }')
measure "http://127.0.0.1:$zebrant_port" "/barcode/code128.png?data=" >/dev/null
warm=$(rss)
echo "resident size after warm-up: $warm KiB; then every ${slice}s of requests until $memory_requests:"
seconds=$slice
total=0
while [ "$total" -lt "$memory_requests" ]; do
  done_now=$(measure "http://127.0.0.1:$zebrant_port" "/barcode/code128.png?data=" | cut -d' ' -f4)
  total=$((total + done_now))
  now=$(rss)
  echo "  $total requests: $now KiB ($(awk -v a="$now" -v b="$warm" 'BEGIN { printf "%+.1f", (a - b) * 100 / b }')%)"
done
