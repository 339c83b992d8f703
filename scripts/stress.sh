#!/usr/bin/env bash
# Runs stages of scripts/test.sh again and again while CPU-bound processes compete for the
# cores, and reports every test that failed at least once, with its message: a test whose verdict
# depends on the machine's speed or load shows here, not at random in CI. Each stage runs --runs
# times (one stage after the other, in the order given), each run on its own (`scripts/test.sh
# STAGE`) with its log in build/stress/STAGE-RUN.log. The load is --load processes: stress-ng's
# CPU workers when it is installed (scripts/setup.sh --tests), else busy loops of this script's
# own; either is ended by its process id when the runs end, fail or are interrupted. No test is
# ever run again after a failure: a failure counts. Not part of CI (.ci/run).
# Usage: scripts/stress.sh [--runs N] [--load M] STAGE...
#   e.g. scripts/stress.sh --runs 5 --load 2 web release windows
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/stress.sh [--runs N] [--load M] STAGE... (stages: scripts/test.sh --list)" >&2
  exit 2
}
runs=5 load=2 stages=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; runs=$2; shift 2 ;;
    --load) [[ "${2:-}" =~ ^[0-9]+$ ]] || usage; load=$2; shift 2 ;;
    -*) usage ;;
    *) stages+=("$1"); shift ;;
  esac
done
[[ ${#stages[@]} -gt 0 ]] || usage
known=" $(scripts/test.sh --list | awk '{ print $1 }' | tr '\n' ' ') "
for stage in "${stages[@]}"; do
  [[ "$known" == *" $stage "* ]] || { echo "stress.sh: no stage '$stage'" >&2; usage; }
done

# The logs of earlier runs of these stages go; those of other stages stay (another stress run may
# be writing them).
logs=build/stress
mkdir -p "$logs"
for stage in "${stages[@]}"; do rm -f "$logs/$stage"-[0-9]*.log; done

# The load, by process id: stress-ng's parent (which ends its workers when it is ended) or each
# busy loop.
load_pids=()
start_load() {
  [[ "$load" -gt 0 ]] || return 0
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$load" --quiet &
    load_pids+=($!)
    echo "load: stress-ng --cpu $load (process $!)"
  else
    for ((i = 0; i < load; i++)); do
      (while :; do :; done) &
      load_pids+=($!)
    done
    echo "load: $load busy loops (processes ${load_pids[*]})"
  fi
}
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load_pids=()
}
trap stop_load EXIT
trap 'stop_load; trap - INT; kill -INT $$' INT
trap 'stop_load; trap - TERM; kill -TERM $$' TERM

start_load
results=()
for stage in "${stages[@]}"; do
  for ((run = 1; run <= runs; run++)); do
    log=$logs/$stage-$run.log
    start=$SECONDS
    status=0
    scripts/test.sh "$stage" >"$log" 2>&1 || status=$?
    verdict=passed
    [[ $status -eq 0 ]] || verdict="failed (status $status)"
    results+=("$(printf '%-14s run %d: %s in %d s' "$stage" "$run" "$verdict" $((SECONDS - start)))")
    echo "${results[-1]}"
  done
done
stop_load

echo "== $runs run(s) of ${stages[*]} under a load of $load CPU-bound process(es):"
printf '%s\n' "${results[@]}"
# Every test that failed in these runs, with its message (ctest's and node --test's reports).
reports=()
for stage in "${stages[@]}"; do reports+=("$logs/$stage"-[0-9]*.log); done
python3 scripts/lib/failures.py "${reports[@]}"
