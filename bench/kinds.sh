#!/usr/bin/env bash
# konverter's CPU time against cat copying konverter's own output, for every kind of input
# bench/dialogue.py makes: each layout (several words a line, a word a line) with each shape of
# quantity (short, six, long, huge). Per kind: seven alternating rounds of konverter (and of a
# second konverter binary, an older build, when given) and cat, every output to /dev/null; each
# program's fastest round's CPU time (user + system) and konverter's over cat's, the ratio. Then,
# where valgrind is at hand, the instructions a cycle (callgrind, on a shorter input of the same
# kind), which do not depend on the machine's load. Figures only: this is no test.
# Usage: bench/kinds.sh [cycles] [konverter binary] [konverter binary to compare]
set -eu  # konverter ends with status 1 on purpose: no pipefail
cd "$(dirname "$0")/.."

cycles=${1:-2000000}
source bench/common.sh
konverter=$(konverter_binary "${2:-}")
compared=${3:-}
rounds=7
counted=20000  # cycles under callgrind

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CPU seconds (user + system) of one run of a command on standard input $1, to /dev/null.
cpu() {
  local input=$1
  shift
  { TIMEFORMAT='%3U %3S'; time "$@" < "$input" > /dev/null; } 2>&1 | tail -1 |
    awk '{ printf "%.3f", $1 + $2 }'
}

# The instructions of one run of a command on standard input $1.
instructions() {
  local input=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

valgrind=$(command -v valgrind || true)
if [[ -n "$valgrind" ]]; then
  : >"$work/empty.txt"
  empty=$(instructions "$work/empty.txt" "$konverter")
fi

echo "CPU seconds of the fastest of $rounds alternating rounds, $cycles cycles a kind;"
echo "ratio: konverter's over cat's (cat copying konverter's output)"
printf "%-6s %-6s %9s %9s %7s" layout number konverter cat ratio
[[ -n "$compared" ]] && printf " %9s %7s" compared ratio
[[ -n "$valgrind" ]] && printf " %12s" "instr/cycle"
echo
for layout in line word; do
  for quantity in short six long huge; do
    python3 bench/dialogue.py --cycles "$cycles" --layout "$layout" --quantity "$quantity" \
      > "$work/dialogue.txt"
    "$konverter" < "$work/dialogue.txt" > "$work/output.txt" || true
    best_k='' best_c='' best_o=''
    for ((round = 0; round < rounds; round++)); do
      best_k+="$(cpu "$work/dialogue.txt" "$konverter") "
      [[ -n "$compared" ]] && best_o+="$(cpu "$work/dialogue.txt" "$compared") "
      best_c+="$(cpu "$work/output.txt" cat) "
    done
    fastest() { tr ' ' '\n' | grep . | sort -g | head -1; }
    k=$(fastest <<<"$best_k")
    c=$(fastest <<<"$best_c")
    printf "%-6s %-6s %9s %9s %7.2f" "$layout" "$quantity" "$k" "$c" \
      "$(awk -v k="$k" -v c="$c" 'BEGIN { print (c > 0 ? k / c : 0) }')"
    if [[ -n "$compared" ]]; then
      o=$(fastest <<<"$best_o")
      printf " %9s %7.2f" "$o" "$(awk -v o="$o" -v c="$c" 'BEGIN { print (c > 0 ? o / c : 0) }')"
    fi
    if [[ -n "$valgrind" ]]; then
      python3 bench/dialogue.py --cycles "$counted" --layout "$layout" --quantity "$quantity" \
        > "$work/counted.txt"
      all=$(instructions "$work/counted.txt" "$konverter")
      printf " %12.0f" "$(awk -v a="$all" -v e="$empty" -v n="$counted" 'BEGIN { print (a - e) / n }')"
    fi
    echo
  done
done
