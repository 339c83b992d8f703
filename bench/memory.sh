#!/usr/bin/env bash
# Peak memory (maximum resident set) of konverter: 10 cycles against 1,000,000 cycles piped from
# a file (a long run must not grow), and one 50 MB word (memory in proportion to the word).
# Prints figures; it is no test. Usage: bench/memory.sh [konverter binary]
set -eu
cd "$(dirname "$0")/.."

source bench/common.sh
konverter=$(konverter_binary "${1:-}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cycles() {
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "%d.5 KB Mb %s\n", i, (i < n ? "y" : "n") }'
}
cycles 10 > "$work/short.txt"
cycles 1000000 > "$work/long.txt"
{ printf '5 '; head -c 50000000 /dev/zero | tr '\0' 'K'; printf ' B n\n'; } > "$work/word.txt"

peak_kib() { /usr/bin/time -f "%M" "$konverter" < "$1" 2>&1 >/dev/null | tail -1; }

short=$(peak_kib "$work/short.txt")
long=$(peak_kib "$work/long.txt")
word=$(peak_kib "$work/word.txt")
printf "%-28s %12s\n" "input" "peak KiB"
printf "%-28s %12d\n" "10 cycles" "$short" "1,000,000 cycles" "$long" "one 50 MB word" "$word"
printf "long run minus short run:    %d KiB (limit 1024)\n" $((long - short))
awk -v w="$word" 'BEGIN { printf "50 MB word, peak / word size: %.2f (limit 4)\n", w * 1024 / 50000000 }'
