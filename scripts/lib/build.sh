# Sourced by the scripts, from the repository root: build trees come from the presets in
# CMakePresets.json (`cmake --list-presets`), never from options typed here.

jobs=$(nproc)

# build_preset PRESET [TARGET...]: configures PRESET's tree (a tree already there is reused and
# brought up to date) and builds the build preset of the same name: its targets, or the TARGETs
# given. Says what it built in one line; the tools' output only when they fail.
build_preset() {
  local preset=$1 log status=0
  shift
  log=$(mktemp)
  cmake --preset "$preset" >"$log" 2>&1 &&
    cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"} >>"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    tail -n 80 "$log" >&2
    echo "build_preset $preset: failed" >&2
  else
    echo "built preset $preset${1:+ ($*)}: $(sed -n 's/^-- Build files have been written to: //p' "$log" | sed "s|^$PWD/||")"
  fi
  rm -f "$log"
  return "$status"
}
