#!/usr/bin/env bash
# konverter's CPU time against cat copying konverter's own output, for every kind of input
# bench/dialogue.py makes: each layout (several words a line, a word a line) with each shape of
# quantity (short, six, long, huge). Per kind: seven alternating rounds of konverter (and of a
# second konverter binary, an older build, when given), of bench/charconv.cpp (the same bytes with
# the standard library's number conversions) and of cat, every output to /dev/null; each
# program's fastest round's CPU time (user + system) and its over cat's, the ratio. Then,
# where valgrind is at hand, konverter's instructions and mispredicted branches a cycle
# (cachegrind's simulated predictor, on a shorter input of the same kind): figures that do not
# depend on the machine's load, and between them most of a cycle's time (a mispredicted branch
# costs some 15 clock cycles, as many as 40 or 50 instructions). Figures only: this is no test.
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
c++ -std=c++20 -O2 -I tests -DKONVERTER_UNITS="$(bench_units c)" -o "$work/charconv" \
  bench/charconv.cpp

# CPU seconds (user + system) of one run of a command on standard input $1, to /dev/null.
cpu() {
  local input=$1
  shift
  { TIMEFORMAT='%3U %3S'; time "$@" < "$input" > /dev/null; } 2>&1 | tail -1 |
    awk '{ printf "%.3f", $1 + $2 }'
}

# The instructions and the mispredicted conditional branches of one run of a command on standard
# input $1.
counts() {
  local input=$1
  shift
  valgrind --tool=cachegrind --cache-sim=no --branch-sim=yes --cachegrind-out-file=/dev/null \
    "$@" <"$input" 2>&1 >/dev/null | tr -d , |
    awk '/I *refs:/ { i = $NF } /Mispredicts:/ { m = $5 } END { print i, m }'
}

valgrind=$(command -v valgrind || true)
if [[ -n "$valgrind" ]]; then
  : >"$work/empty.txt"
  read -r empty_i empty_m < <(counts "$work/empty.txt" "$konverter")
  [[ -n "$compared" ]] && read -r empty_ci empty_cm < <(counts "$work/empty.txt" "$compared")
fi

echo "CPU seconds of the fastest of $rounds alternating rounds, $cycles cycles a kind;"
echo "ratio: each program's over cat's (cat copying konverter's output)"
printf "%-6s %-6s %9s %9s %7s %9s %7s" layout number konverter cat ratio charconv ratio
[[ -n "$compared" ]] && printf " %9s %7s" compared ratio
[[ -n "$valgrind" ]] && printf " %12s %12s" "instr/cycle" "mispredicted"
[[ -n "$valgrind" && -n "$compared" ]] && printf " %12s %12s" "compared" "mispredicted"
echo
for layout in line word; do
  for quantity in short six long huge; do
    python3 bench/dialogue.py --cycles "$cycles" --layout "$layout" --quantity "$quantity" \
      > "$work/dialogue.txt"
    "$konverter" < "$work/dialogue.txt" > "$work/output.txt" || true
    "$work/charconv" < "$work/dialogue.txt" > "$work/charconv.txt" || true
    cmp -s "$work/output.txt" "$work/charconv.txt" ||
      echo "bench/charconv.cpp wrote other bytes than konverter: its figures are not comparable" >&2
    best_k='' best_c='' best_o='' best_s=''
    for ((round = 0; round < rounds; round++)); do
      best_k+="$(cpu "$work/dialogue.txt" "$konverter") "
      best_s+="$(cpu "$work/dialogue.txt" "$work/charconv") "
      [[ -n "$compared" ]] && best_o+="$(cpu "$work/dialogue.txt" "$compared") "
      best_c+="$(cpu "$work/output.txt" cat) "
    done
    fastest() { tr ' ' '\n' | grep . | sort -g | head -1; }
    k=$(fastest <<<"$best_k")
    c=$(fastest <<<"$best_c")
    s=$(fastest <<<"$best_s")
    printf "%-6s %-6s %9s %9s %7.2f %9s %7.2f" "$layout" "$quantity" "$k" "$c" \
      "$(awk -v k="$k" -v c="$c" 'BEGIN { print (c > 0 ? k / c : 0) }')" "$s" \
      "$(awk -v s="$s" -v c="$c" 'BEGIN { print (c > 0 ? s / c : 0) }')"
    if [[ -n "$compared" ]]; then
      o=$(fastest <<<"$best_o")
      printf " %9s %7.2f" "$o" "$(awk -v o="$o" -v c="$c" 'BEGIN { print (c > 0 ? o / c : 0) }')"
    fi
    if [[ -n "$valgrind" ]]; then
      python3 bench/dialogue.py --cycles "$counted" --layout "$layout" --quantity "$quantity" \
        > "$work/counted.txt"
      read -r all_i all_m < <(counts "$work/counted.txt" "$konverter")
      printf " %12.0f %12.2f" \
        "$(awk -v a="$all_i" -v e="$empty_i" -v n="$counted" 'BEGIN { print (a - e) / n }')" \
        "$(awk -v a="$all_m" -v e="$empty_m" -v n="$counted" 'BEGIN { print (a - e) / n }')"
      if [[ -n "$compared" ]]; then
        read -r all_i all_m < <(counts "$work/counted.txt" "$compared")
        printf " %12.0f %12.2f" \
          "$(awk -v a="$all_i" -v e="$empty_ci" -v n="$counted" 'BEGIN { print (a - e) / n }')" \
          "$(awk -v a="$all_m" -v e="$empty_cm" -v n="$counted" 'BEGIN { print (a - e) / n }')"
      fi
    fi
    echo
  done
done
