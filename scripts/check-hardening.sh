#!/usr/bin/env bash
# Checks that a konverter binary (not stripped) is hardened, and prints what it found.
#   ELF (checksec): full RELRO, stack canary, NX and PIE; with --no-pie (a static program where
#   the C library cannot link a static PIE) partial RELRO and no PIE are accepted.
#   PE, a Windows .exe (objdump): ASLR with high entropy (DYNAMIC_BASE, HIGH_ENTROPY_VA), DEP
#   (NX_COMPAT) and the stack protector.
# Usage: scripts/check-hardening.sh BINARY [--no-pie]
set -euo pipefail
binary=$1
no_pie=${2:-}

if [[ "$binary" == *.exe ]]; then
  flags=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -q "$flag" <<<"$flags" || { echo "$binary: no $flag" >&2; exit 1; }
  done
  symbols=$(x86_64-w64-mingw32-nm "$binary")
  grep -q ' T __stack_chk_fail$' <<<"$symbols" || { echo "$binary: no stack protector" >&2; exit 1; }
  echo "$binary: HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT, stack protector"
  exit 0
fi

# One line of JSON: { "file": { "relro":"full","canary":"yes","nx":"yes","pie":"yes",... } }
report=$(checksec --format=json --file="$binary")
field() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p" <<<"$report"; }
relro=$(field relro) canary=$(field canary) nx=$(field nx) pie=$(field pie)
echo "$binary: RELRO $relro, canary $canary, NX $nx, PIE $pie"
if [[ "$no_pie" == --no-pie ]]; then
  [[ "$relro" == full || "$relro" == partial ]] && [[ "$canary" == yes && "$nx" == yes ]] &&
    [[ "$(file -b "$binary")" == *"statically linked"* ]]
else
  [[ "$relro" == full && "$canary" == yes && "$nx" == yes && "$pie" == yes ]]
fi || { echo "$binary: not hardened as expected" >&2; exit 1; }
