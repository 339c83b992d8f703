#!/usr/bin/env bash
# What konverter costs: the stripped static program per architecture, the WebAssembly and the
# web page (raw and gzip -9), the instructions of an empty run (end of input at once) beside
# /bin/true's, and the instructions a conversion cycle costs on bench/throughput.sh's input and on
# a varied one (quantities of 1 to 7 integer digits and 0 to 3 decimals, random units), with their
# ratio to cat copying the same output. Instructions are counted by valgrind's callgrind. Figures
# only: this is no test.
# Usage: bench/size.sh [ROOT]
#   ROOT: the source tree whose build/ is measured (default: this one), e.g. an older version
#   unpacked elsewhere. Its build/release/konverter is built when missing; its cross builds
#   (build/cross/<arch>, scripts/test-cross.sh) and web build (build/web, scripts/build-web.sh)
#   are measured where they exist.
set -eu  # konverter ends with status 1 on purpose: no pipefail
cd "$(dirname "$0")/.."
source scripts/lib/dist.sh
source bench/common.sh
root=$(cd "${1:-.}" && pwd)
cycles=20000

# An older tree (without presets) is configured by hand, as its README said.
if [[ ! -x "$root/build/release/konverter" ]]; then
  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKONVERTER_TESTS=OFF \
    >/dev/null
  cmake --build "$root/build/release" --target konverter -j "$(nproc)" >/dev/null
fi
konverter=$root/build/release/konverter
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "stripped static program, bytes:"
for target in "${linux_targets[@]}"; do
  read -r arch tarball triple _ <<<"$target"
  if [[ "$triple" == - ]]; then
    binary=$konverter strip=strip
  else
    binary=$root/build/cross/$arch/konverter strip=$triple-strip
  fi
  [[ -x "$binary" ]] || continue
  "$strip" -o "$work/stripped" "$binary"
  printf '  %-8s %10d\n' "$tarball" "$(wc -c < "$work/stripped")"
done

echo "web build, bytes (raw, gzip -9):"
for file in "$root/build/web/obj/konverter.wasm" "$root/build/web/konverter.html"; do
  [[ -f "$file" ]] || continue
  printf '  %-16s %10d %10d\n' "${file##*/}" "$(wc -c < "$file")" "$(gzip -9 -c "$file" | wc -c)"
done

# Instructions of one run of a command on standard input $1.
instructions() {
  local input=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

: >"$work/empty.txt"
empty=$(instructions "$work/empty.txt" "$konverter")
true_=$(instructions "$work/empty.txt" /bin/true)
echo "instructions of an empty run:"
printf '  %-12s %10d\n  %-12s %10d\n' konverter "$empty" /bin/true "$true_"

# bench/throughput.sh's dialogue, and a varied one; the last answer declines.
bench_dialogue "$cycles" >"$work/bench.txt"
awk -v n="$cycles" -v names="$(bench_units names)" 'BEGIN {
  srand(23);
  k = split(names, u, " ");
  for (i = 1; i <= n; i++) {
    q = int(rand() * 9 + 1);
    for (d = int(rand() * 7); d > 0; d--) q = q int(rand() * 10);
    decimals = int(rand() * 4);
    if (decimals > 0) {
      q = q ".";
      for (d = 0; d < decimals; d++) q = q int(rand() * 10);
    }
    printf "%s %s %s %s\n", q, u[int(rand() * k) + 1], u[int(rand() * k) + 1], (i < n ? "y" : "n");
  }
}' >"$work/varied.txt"

echo "instructions a cycle ($cycles cycles, the empty run taken off), and konverter / cat:"
for input in bench varied; do
  all=$(instructions "$work/$input.txt" "$konverter")
  "$konverter" <"$work/$input.txt" >"$work/output.txt" || true
  cat_=$(instructions "$work/output.txt" cat)
  printf '  %-8s %8.0f   cat %6.0f   ratio %5.1f\n' "$input" \
    "$(awk -v a="$all" -v e="$empty" -v n="$cycles" 'BEGIN { print (a - e) / n }')" \
    "$(awk -v c="$cat_" -v n="$cycles" 'BEGIN { print c / n }')" \
    "$(awk -v a="$all" -v e="$empty" -v c="$cat_" 'BEGIN { print (a - e) / c }')"
done
