#!/usr/bin/env bash
# `zebrant batch` against `zint --batch` on the same input: 20,000 Code 128
# codes made into SVG files and into PNG files (and the same codes as QR Code
# into PNG files, into an empty folder), whole processes, time on the
# clock with both cores free to use, into an empty folder and again into a
# folder that already holds the same files (a re-run, which replaces every
# file). Rounds alternate which program goes first; each round gives symbols
# per second for both and their ratio, and the medians of the rounds and their
# spread are printed.
#
#   bench/batch_vs_zint.sh [ROUNDS [CODES]]     (default 5 rounds of 20000 codes)
#
# Last, 5,000 web addresses as QR Code PNG files into an empty folder, alone
# with BATCH_ONLY=addresses. Each case also prints the ratio of processor
# times (user and system), Zebrant's to zint's.
#
# ZEBRANT (default build/cli/zebrant) and ZINT (default zint) name the programs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
zebrant=${ZEBRANT:-$root/build/cli/zebrant}
zint=${ZINT:-zint}
rounds=${1:-5}
codes=${2:-20000}
for tool in "$zint" "$zebrant"; do
  command -v "$tool" >/dev/null || { echo "batch_vs_zint.sh: $tool not found" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/batch-vs-zint.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for ((i = 1; i <= codes; i++)); do printf 'ABC%07d\n' "$((i * 7919 % 10000000))"; done >"$scratch/codes.txt"

# Seconds on the clock that the command takes in a fresh, empty folder, or
# (with $case "rerun") in a folder that the same command has filled before;
# its processor seconds (user and system) go to $scratch/cpu.
timed() {
  rm -rf "$scratch/out" && mkdir "$scratch/out"
  if [ "$case" = rerun ]; then (cd "$scratch/out" && "$@" >/dev/null 2>&1); fi
  local start end
  start=$(date +%s.%N)
  (cd "$scratch/out" && /usr/bin/time -f '%U %S' -o "$scratch/time" "$@" >/dev/null 2>&1)
  end=$(date +%s.%N)
  awk '{ printf "%.4f\n", $1 + $2 }' "$scratch/time" >"$scratch/cpu"
  local made
  made=$(find "$scratch/out" -type f | wc -l)
  if [ "$made" -ne "$lines" ]; then
    echo "batch_vs_zint.sh: $1 made $made files of $lines" >&2
    exit 1
  fi
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f (%.0f to %.0f)", m, v[1], v[NR] }'
}
ratio_summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (%.2f to %.2f)", m, v[1], v[NR] }'
}

# compare TYPE [ZEBRANT_NAME ZINT_NUMBER [INPUT]]: Code 128 of codes.txt unless named.
compare() {
  local type=$1 name=${2:-code128} number=${3:-20} input=${4:-$scratch/codes.txt} ours theirs ours_cpu theirs_cpu
  local lines
  lines=$(wc -l <"$input")
  : >"$scratch/ours" && : >"$scratch/theirs" && : >"$scratch/ratio" && : >"$scratch/cpu_ratio"
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
      ours=$(timed "$zebrant" batch "$input" '{line}' -b "$name" -t "$type")
      ours_cpu=$(cat "$scratch/cpu")
      theirs=$(timed "$zint" -b "$number" --batch --filetype="$type" -i "$input")
      theirs_cpu=$(cat "$scratch/cpu")
    else
      theirs=$(timed "$zint" -b "$number" --batch --filetype="$type" -i "$input")
      theirs_cpu=$(cat "$scratch/cpu")
      ours=$(timed "$zebrant" batch "$input" '{line}' -b "$name" -t "$type")
      ours_cpu=$(cat "$scratch/cpu")
    fi
    awk -v n="$lines" -v t="$ours" 'BEGIN { printf "%.1f\n", n / t }' >>"$scratch/ours"
    awk -v n="$lines" -v t="$theirs" 'BEGIN { printf "%.1f\n", n / t }' >>"$scratch/theirs"
    awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.4f\n", b / a }' >>"$scratch/ratio"
    awk -v a="$ours_cpu" -v b="$theirs_cpu" 'BEGIN { printf "%.4f\n", a / b }' >>"$scratch/cpu_ratio"
  done
  printf '%-4s %-7s %-6s zebrant %s/s   zint %s/s   ratio %s   processor time ratio %s\n' "$type" "$name" \
    "$case" "$(summary <"$scratch/ours")" "$(summary <"$scratch/theirs")" "$(ratio_summary <"$scratch/ratio")" \
    "$(ratio_summary <"$scratch/cpu_ratio")"
}

echo "$codes codes, symbols per second, medians of $rounds rounds (lowest to highest):"
case=fresh
if [ "${BATCH_ONLY:-}" != addresses ]; then
  for case in fresh rerun; do
    compare svg
    compare png
  done
  case=fresh
  compare png qr 58
fi
# 5,000 web addresses as QR Code, as labels that link to a specimen's page carry them.
for ((i = 1; i <= 5000; i++)); do
  printf 'https://herbarium.example.org/specimen/EXV%06d\n' "$((i * 7919 % 1000000))"
done >"$scratch/addresses.txt"
compare png qr 58 "$scratch/addresses.txt"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
