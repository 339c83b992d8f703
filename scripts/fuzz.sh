#!/usr/bin/env bash
# Builds the dialogue fuzzer (clang, libFuzzer, ASan, UBSan) and runs it from the seed corpus in
# fuzz/corpus and a seed of every unit of tests/units.json for the given number of seconds
# (default 60). A crash, a leak, undefined behaviour or an input that runs over a second fails;
# the failing input is left in build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
seconds=${1:-60}

echo "== fuzzing the dialogue for ${seconds}s"
build_preset fuzz

# New inputs go to a scratch folder, so the committed seeds stay as they are.
rm -rf build/fuzz/corpus build/fuzz/units && mkdir -p build/fuzz/corpus build/fuzz/units
# A dialogue that converts from and to every unit: each to the next in the list, the last to the
# first.
python3 - >build/fuzz/units/every-unit <<'PY'
import json
names = [u["name"] for u in json.load(open("tests/units.json", encoding="utf-8"))["units"]]
answers = ["y"] * (len(names) - 1) + ["n"]
for source, target, answer in zip(names, names[1:] + names[:1], answers):
    print(f"1.5 {source} {target} {answer}")
PY
cd build/fuzz
status=0
./dialogue_fuzzer -max_total_time="$seconds" -timeout=1 -print_final_stats=1 \
  corpus ../../fuzz/corpus units > fuzz.log 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  tail -n 60 fuzz.log
else
  grep -E "Loaded .* modules|^#[0-9]+\s+(INITED|DONE)|^stat::" fuzz.log
fi
exit "$status"
