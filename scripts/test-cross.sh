#!/usr/bin/env bash
# Cross-builds static konverter binaries for other Debian architectures (presets cross-<arch>)
# and runs them under qemu-user: each build's own tests (ctest --preset cross-<arch>: unit,
# golden, differential against the exact oracle), then the end-to-end tests of the native runner
# (preset release, label e2e), which expect the same bytes as on amd64. Then builds the program
# for amd64 and arm64 as a packager asking for a static program would
# (CMAKE_EXE_LINKER_FLAGS=-static: presets amd64-ldstatic, arm64-ldstatic) and runs a dialogue
# on each.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
source scripts/lib/dist.sh

build_preset release dialogue_tests
for target in "${linux_targets[@]}"; do
  read -r arch _ triple qemu pie <<<"$target"
  [[ "$triple" != - ]] || continue  # the native build is tested by the release stage
  start=$SECONDS
  echo "== $arch: cross build and tests under $qemu"
  dir=build/cross/$arch
  build_preset "cross-$arch"
  scripts/check-hardening.sh "$dir/konverter" "$pie"
  ctest --preset "cross-$arch" -j "$jobs"
  # A big-endian program cannot read this machine's locale files: it gets a C.UTF-8 of its own.
  locales=()
  if [[ "$(file -b "$dir/konverter")" == *MSB* ]]; then
    rm -rf "$dir/locales" && mkdir "$dir/locales"
    localedef --big-endian -i C -f UTF-8 "$dir/locales/C.utf8"
    locales=(LOCPATH="$PWD/$dir/locales")
  fi
  env "${locales[@]}" KONVERTER_CMD="$qemu $PWD/$dir/konverter" \
    ctest --preset release -L e2e -j "$jobs"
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
  build_preset "$arch-ldstatic"
  run=()
  [[ "$triple" == - ]] || run=("$qemu")
  check_dialogue "${run[@]}" "$dir/konverter"
  scripts/check-hardening.sh "$dir/konverter" --no-pie
  echo "== $arch, -static: $((SECONDS - start)) s"
done
