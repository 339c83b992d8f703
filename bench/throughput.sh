#!/usr/bin/env bash
# Piped throughput of konverter against three yardsticks, on one generated input of many cycles:
#   reference  bench/reference.c, the same bytes with scanf/printf under full buffering;
#   numfmt     GNU numfmt converting the same number of quantities (KB to b);
#   cat        cat copying konverter's output: the floor for bytes through a pipe;
# and, when given, a second konverter binary (an older build) in the same run.
# Prints cycles per second, CPU time per cycle, write calls per cycle and output bytes per
# write; then the CPU time of konverter (and of the binary compared) against cat's in alternating
# rounds, so that the ratios pair runs made at the same time; then the time of one conversion as
# a whole process. Figures only: this is no test.
# Usage: bench/throughput.sh [cycles] [konverter binary] [konverter binary to compare]
#          [bench/dialogue.py options]
#   With bench/dialogue.py's options (say --layout word --quantity short), the dialogue is that
#   generator's instead of bench/common.sh's.
set -eu  # konverter ends with status 1 on purpose: no pipefail
cd "$(dirname "$0")/.."

cycles=${1:-200000}
source bench/common.sh
konverter=$(konverter_binary "${2:-}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -I tests -DKONVERTER_UNITS="$(bench_units c)" -o "$work/reference" bench/reference.c

if [[ $# -gt 3 ]]; then
  python3 bench/dialogue.py --cycles "$cycles" "${@:4}" > "$work/dialogue.txt"
else
  bench_dialogue "$cycles" > "$work/dialogue.txt"
fi
awk -v n="$cycles" 'BEGIN { for (i = 1; i <= n; i++) printf "%d.%02d\n", (i * 7919) % 100000, i % 100 }' \
  > "$work/quantities.txt"

# name, input file, command...
measure() {
  local name=$1 input=$2
  shift 2
  local t out writes bytes
  # CPU seconds (user + system) of the best of five runs.
  t=$(for _ in 1 2 3 4 5; do
        { TIMEFORMAT='%3U %3S'; time "$@" < "$input" > /dev/null; } 2>&1 | tail -1
      done | awk '{ s = $1 + $2; if (NR == 1 || s < best) best = s } END { printf "%.3f", best }')
  bytes=$("$@" < "$input" | wc -c || true)
  writes=$(strace -f -c -e trace=write -o "$work/strace.txt" "$@" < "$input" > /dev/null || true
           awk '$NF == "write" { print $4 }' "$work/strace.txt")
  printf "%-10s %10d %12.0f %14.3f %14.4f %16.0f\n" "$name" "$cycles" \
    "$(awk -v t="$t" -v n="$cycles" 'BEGIN { print (t > 0 ? n / t : 0) }')" \
    "$(awk -v t="$t" -v n="$cycles" 'BEGIN { print t / n * 1e6 }')" \
    "$(awk -v w="${writes:-0}" -v n="$cycles" 'BEGIN { print w / n }')" \
    "$(awk -v w="${writes:-1}" -v b="$bytes" 'BEGIN { print b / w }')"
}

printf "%-10s %10s %12s %14s %14s %16s\n" "program" "cycles" "cycles/s" "CPU us/cycle" \
  "writes/cycle" "bytes/write"
measure konverter "$work/dialogue.txt" "$konverter"
if [[ -n "${3:-}" ]]; then
  measure compared "$work/dialogue.txt" "$3"
fi
measure reference "$work/dialogue.txt" "$work/reference"
measure numfmt "$work/quantities.txt" numfmt --from-unit=1024 --to-unit=8 --format=%.2f
"$konverter" < "$work/dialogue.txt" > "$work/output.txt" || true
measure cat "$work/output.txt" cat

# CPU seconds (user + system) of one run.
cpu() {
  local input=$1
  shift
  { TIMEFORMAT='%3U %3S'; time "$@" < "$input" > /dev/null; } 2>&1 | tail -1 |
    awk '{ printf "%.3f", $1 + $2 }'
}

rounds=7
echo
echo "CPU seconds against cat copying the output, $rounds alternating rounds (median; ratio: the"
echo "median of each round's ratio):"
names=(konverter)
commands=("$konverter")
if [[ -n "${3:-}" ]]; then
  names+=(compared)
  commands+=("$3")
fi
declare -A times
for ((round = 0; round < rounds; round++)); do
  for i in "${!names[@]}"; do
    times[${names[$i]}]+="$(cpu "$work/dialogue.txt" "${commands[$i]}") "
  done
  times[cat]+="$(cpu "$work/output.txt" cat) "
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
catTimes=${times[cat]}
printf "  %-10s %8s\n" cat "$(median <<<"$catTimes")"
for name in "${names[@]}"; do
  ratios=$(paste -d ' ' <(tr ' ' '\n' <<<"${times[$name]}" | grep .) \
             <(tr ' ' '\n' <<<"$catTimes" | grep .) |
           awk '{ printf "%s ", ($2 > 0 ? $1 / $2 : 0) }')
  printf "  %-10s %8s   ratio %5.2f\n" "$name" "$(median <<<"${times[$name]}")" \
    "$(median <<<"$ratios")"
done

echo
echo "One conversion as a whole process (start to exit):"
echo "5 KB B n" > "$work/one.txt"
echo "5" > "$work/one-q.txt"
if command -v hyperfine > /dev/null; then
  hyperfine --warmup 20 --runs 500 --style basic -i \
    -n konverter "$konverter < $work/one.txt" \
    -n numfmt "numfmt --from-unit=1024 --to-unit=8 --format=%.2f < $work/one-q.txt" 2>&1 |
    grep -E "^Benchmark|Time|faster"
else
  echo "  (install hyperfine to time it)"
fi
