# Sourced by the benchmarks, from the repository root.

# Prints the konverter binary to measure: the one given, or a release build made here.
konverter_binary() {
  if [[ -n "${1:-}" ]]; then
    echo "$1"
    return
  fi
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target konverter -j "$(nproc)" >/dev/null
  echo build/release/konverter
}
