#!/usr/bin/env bash
# Whole `zebrant create` processes against Debian's zint making the same
# Code 128 barcode, as SVG and as PNG: processor time (user + system) of each,
# measured with hyperfine in rounds. Each round runs both programs, the one
# that goes first alternating, and gives one ratio; the medians of the rounds
# and their spread are printed. Processor time rather than time on the clock,
# since the machine may be shared.
#
#   bench/cli_vs_zint.sh [ROUNDS [RUNS_PER_ROUND]]     (default 15 rounds of 200 runs)
#
# ZEBRANT (default build/cli/zebrant) and ZINT (default zint) name the programs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
zebrant=${ZEBRANT:-$root/build/cli/zebrant}
zint=${ZINT:-zint}
rounds=${1:-15}
runs=${2:-200}
for tool in hyperfine "$zint" "$zebrant"; do
  command -v "$tool" >/dev/null || { echo "cli_vs_zint.sh: $tool not found" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cli-vs-zint.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
code=ABC1234567

# One hyperfine round of two commands; prints "cpu_of_first cpu_of_second" in ms.
round() {
  hyperfine -N --warmup 10 --runs "$runs" --style none --export-csv "$scratch/round.csv" "$1" "$2" >/dev/null 2>&1
  awk -F, 'NR > 1 { printf "%s%.4f", (NR > 2 ? " " : ""), ($5 + $6) * 1000 } END { print "" }' \
    "$scratch/round.csv"
}

# The median, lowest and highest of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f (%.3f to %.3f)", m, v[1], v[NR] }'
}

compare() {
  local what=$1 ours=$2 theirs=$3
  : >"$scratch/ours" && : >"$scratch/theirs" && : >"$scratch/ratio"
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
      read -r a b < <(round "$ours" "$theirs")
    else
      read -r b a < <(round "$theirs" "$ours")
    fi
    echo "$a" >>"$scratch/ours"
    echo "$b" >>"$scratch/theirs"
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >>"$scratch/ratio"
  done
  printf '%-5s zebrant %s ms   zint %s ms   cpu ratio %s   (target <= 1.0)\n' "$what" \
    "$(summary <"$scratch/ours")" "$(summary <"$scratch/theirs")" "$(summary <"$scratch/ratio")"
}

echo "Processor time a process, medians of $rounds rounds of $runs runs each (lowest to highest round):"
compare SVG "$zebrant create $code $scratch/a -b code128" "$zint -b 20 -d $code -o $scratch/b.svg"
compare PNG "$zebrant create $code $scratch/a -b code128 -t png" "$zint -b 20 -d $code -o $scratch/b.png"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
