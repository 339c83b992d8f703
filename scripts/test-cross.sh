#!/usr/bin/env bash
# Cross-builds static konverter binaries for other Debian architectures and runs them under
# qemu-user: the unit tests on each, the end-to-end dialogue tests with the native test runner,
# which expects the same bytes as on amd64, and the differential test against the exact oracle.
# Expects the native build in build/release (scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/dist.sh

for target in "${linux_targets[@]}"; do
  read -r arch _ triple qemu pie <<<"$target"
  [[ "$triple" != - ]] || continue  # the native build is tested by scripts/test.sh
  start=$SECONDS
  echo "== $arch: cross build and tests under $qemu"
  dir=build/cross/$arch
  configure_cross "$dir" "$triple" -DKONVERTER_WERROR=ON
  # Only a failed build's output is shown (the linker warns about gtest's unused getaddrinfo).
  cmake --build "$dir" --target konverter unit_tests -j "$(nproc)" >"$dir/build.log" 2>&1 ||
    { cat "$dir/build.log"; exit 1; }
  scripts/check-hardening.sh "$dir/konverter" "$pie"
  "$qemu" "$dir/tests/unit_tests" --gtest_brief=1
  KONVERTER_CMD="$qemu $PWD/$dir/konverter" \
    build/release/tests/dialogue_tests --gtest_filter='Dialogue.*:Output.*:Options.*' --gtest_brief=1
  python3 tests/differential.py --runs 150 --cycles 200 -- "$qemu" "$dir/konverter"
  echo "== $arch: $((SECONDS - start)) s"
done
