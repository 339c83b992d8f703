# Sourced by the benchmarks, from the repository root.

# Prints the konverter binary to measure: the one given, or a release build made here.
konverter_binary() {
  if [[ -n "${1:-}" ]]; then
    echo "$1"
    return
  fi
  source scripts/lib/build.sh
  build_preset release konverter >/dev/null
  echo build/release/konverter
}

# Prints the benchmarks' dialogue of $1 cycles: quantities of varied size and units from the whole
# table; the last answer declines.
bench_dialogue() {
  awk -v n="$1" 'BEGIN {
    split("b Kb Mb Gb Tb B KB MB GB TB", u, " ");
    for (i = 1; i <= n; i++)
      printf "%d.%02d %s %s %s\n", (i * 7919) % 100000, i % 100, u[i % 10 + 1], u[(i * 3) % 10 + 1],
             (i < n ? "y" : "n");
  }'
}
