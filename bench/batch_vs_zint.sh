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
# (with $case "rerun") in a folder that the same command has filled before.
timed() {
  rm -rf "$scratch/out" && mkdir "$scratch/out"
  if [ "$case" = rerun ]; then (cd "$scratch/out" && "$@" >/dev/null 2>&1); fi
  local start end
  start=$(date +%s.%N)
  (cd "$scratch/out" && "$@" >/dev/null 2>&1)
  end=$(date +%s.%N)
  local made
  made=$(find "$scratch/out" -type f | wc -l)
  if [ "$made" -ne "$codes" ]; then
    echo "batch_vs_zint.sh: $1 made $made files of $codes" >&2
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

# compare TYPE [ZEBRANT_NAME ZINT_NUMBER]: Code 128 unless named.
compare() {
  local type=$1 name=${2:-code128} number=${3:-20} ours theirs
  : >"$scratch/ours" && : >"$scratch/theirs" && : >"$scratch/ratio"
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
      ours=$(timed "$zebrant" batch "$scratch/codes.txt" '{line}' -b "$name" -t "$type")
      theirs=$(timed "$zint" -b "$number" --batch --filetype="$type" -i "$scratch/codes.txt")
    else
      theirs=$(timed "$zint" -b "$number" --batch --filetype="$type" -i "$scratch/codes.txt")
      ours=$(timed "$zebrant" batch "$scratch/codes.txt" '{line}' -b "$name" -t "$type")
    fi
    awk -v n="$codes" -v t="$ours" 'BEGIN { printf "%.1f\n", n / t }' >>"$scratch/ours"
    awk -v n="$codes" -v t="$theirs" 'BEGIN { printf "%.1f\n", n / t }' >>"$scratch/theirs"
    awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.4f\n", b / a }' >>"$scratch/ratio"
  done
  printf '%-4s %-7s %-6s zebrant %s/s   zint %s/s   ratio %s\n' "$type" "$name" "$case" \
    "$(summary <"$scratch/ours")" "$(summary <"$scratch/theirs")" "$(ratio_summary <"$scratch/ratio")"
}

echo "$codes codes, symbols per second, medians of $rounds rounds (lowest to highest):"
for case in fresh rerun; do
  compare svg
  compare png
done
case=fresh
compare png qr 58
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
