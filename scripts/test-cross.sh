#!/usr/bin/env bash
# Cross-builds static konverter binaries for other Debian architectures and runs them under
# qemu-user: the unit tests on each, the end-to-end dialogue tests with the native test runner,
# which expects the same bytes as on amd64, and the differential test against the exact oracle.
# Then builds the program for arm64 and amd64 as a packager asking for a static program would
# (-DCMAKE_EXE_LINKER_FLAGS=-static) and runs a dialogue on each.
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
  configure_cross "$dir" "$triple" "$qemu" -DKONVERTER_WERROR=ON
  # Only a failed build's output is shown (the linker warns about gtest's unused getaddrinfo).
  cmake --build "$dir" --target konverter unit_tests -j "$(nproc)" >"$dir/build.log" 2>&1 ||
    { cat "$dir/build.log"; exit 1; }
  scripts/check-hardening.sh "$dir/konverter" "$pie"
  "$qemu" "$dir/tests/unit_tests" --gtest_brief=1
  # A big-endian program cannot read this machine's locale files: it gets a C.UTF-8 of its own.
  locales=()
  if [[ "$(file -b "$dir/konverter")" == *MSB* ]]; then
    rm -rf "$dir/locales" && mkdir "$dir/locales"
    localedef --big-endian -i C -f UTF-8 "$dir/locales/C.utf8"
    locales=(LOCPATH="$PWD/$dir/locales")
  fi
  env "${locales[@]}" KONVERTER_CMD="$qemu $PWD/$dir/konverter" \
    build/release/tests/dialogue_tests --gtest_filter='Dialogue.*:Input.*:Output.*:Options.*' \
    --gtest_brief=1
  python3 tests/differential.py --runs 150 --cycles 200 -- "$qemu" "$dir/konverter"
  echo "== $arch: $((SECONDS - start)) s"
done

# A static program asked for from outside, as a porter or packager may configure it: it must not
# become a static PIE that dies at start (arm64 under qemu-user, and amd64 natively).
for target in "${linux_targets[@]}"; do
  read -r arch _ triple qemu _ <<<"$target"
  [[ "$arch" == amd64 || "$arch" == arm64 ]] || continue
  start=$SECONDS
  echo "== $arch: linked with CMAKE_EXE_LINKER_FLAGS=-static"
  dir=build/cross/$arch-ldstatic
  options=(-DKONVERTER_WERROR=ON -DKONVERTER_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static)
  if [[ "$triple" == - ]]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
    run=()
  else
    configure_cross "$dir" "$triple" "$qemu" "${options[@]}"
    run=("$qemu")
  fi
  cmake --build "$dir" --target konverter -j "$(nproc)" >"$dir/build.log" 2>&1 ||
    { cat "$dir/build.log"; exit 1; }
  check_dialogue "${run[@]}" "$dir/konverter"
  scripts/check-hardening.sh "$dir/konverter" --no-pie
  echo "== $arch, -static: $((SECONDS - start)) s"
done
