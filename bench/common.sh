# Sourced by the benchmarks, from the repository root.

# Prints the konverter binary to measure: the one given, or a release build made here.
konverter_binary() {
  if [[ -n "${1:-}" ]]; then
    echo "$1"
    return
  fi
  source scripts/lib/build.sh
  build_preset release konverter >/dev/null
  echo build/release/konverter
}
