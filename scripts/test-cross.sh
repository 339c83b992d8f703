#!/usr/bin/env bash
# Cross-builds static konverter binaries for other Debian architectures and runs them under
# qemu-user: the unit tests on each, the end-to-end dialogue tests with the native test runner,
# which expects the same bytes as on amd64, and the differential test against the exact oracle.
# Expects the native build in build/release (scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian architecture, compiler triple, qemu-user command, and whether the program is a static
# PIE: Debian 12's C library for armhf, ppc64el and s390x has no rcrt1.o, so there it is a
# static program that is not a PIE.
targets=(
  "arm64   aarch64-linux-gnu     qemu-aarch64 pie"
  "armhf   arm-linux-gnueabihf   qemu-arm     --no-pie"
  "ppc64el powerpc64le-linux-gnu qemu-ppc64le --no-pie"
  "s390x   s390x-linux-gnu       qemu-s390x   --no-pie"
  "i386    i686-linux-gnu        qemu-i386    pie"
)

for target in "${targets[@]}"; do
  read -r arch triple qemu pie <<<"$target"
  start=$SECONDS
  echo "== $arch: cross build and tests under $qemu"
  dir=build/cross/$arch
  KONVERTER_TRIPLE=$triple cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake \
    -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON -DCMAKE_EXE_LINKER_FLAGS= >/dev/null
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
