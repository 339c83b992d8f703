#!/usr/bin/env bash
# Builds the dialogue fuzzer (clang, libFuzzer, ASan, UBSan) and runs it from the seed corpus in
# fuzz/corpus for the given number of seconds (default 60). A crash, a leak, undefined behaviour
# or an input that runs over a second fails; the failing input is left in build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
seconds=${1:-60}

echo "== fuzzing the dialogue for ${seconds}s"
build_preset fuzz

# New inputs go to a scratch folder, so the committed seeds stay as they are.
rm -rf build/fuzz/corpus && mkdir -p build/fuzz/corpus
cd build/fuzz
status=0
./dialogue_fuzzer -max_total_time="$seconds" -timeout=1 -print_final_stats=1 \
  corpus ../../fuzz/corpus > fuzz.log 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  tail -n 60 fuzz.log
else
  grep -E "Loaded .* modules|^#[0-9]+\s+(INITED|DONE)|^stat::" fuzz.log
fi
exit "$status"
