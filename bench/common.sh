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

# Prints the units as the tests know them (tests/units.json), in their order: with `names`, their
# names on one line; with `c`, an initializer of {name, exponent} pairs for bench/reference.c.
bench_units() {
  python3 - "$1" <<'PY'
import json, sys
units = json.load(open("tests/units.json", encoding="utf-8"))["units"]
if sys.argv[1] == "names":
    print(" ".join(u["name"] for u in units))
else:
    print(", ".join(f'{{"{u["name"]}", {u["exponent"]}}}' for u in units))
PY
}

# Prints the benchmarks' dialogue of $1 cycles: quantities of varied size, and every ordered pair
# of units in turn (the source unit cycling through the list each cycle, the target each round of
# it); the last answer declines.
bench_dialogue() {
  awk -v n="$1" -v names="$(bench_units names)" 'BEGIN {
    k = split(names, u, " ");
    for (i = 1; i <= n; i++)
      printf "%d.%02d %s %s %s\n", (i * 7919) % 100000, i % 100, u[i % k + 1], u[int(i / k) % k + 1],
             (i < n ? "y" : "n");
  }'
}
