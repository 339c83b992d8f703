# Sourced by the scripts that run konverter.exe under Wine (and by scripts/lib/wine-run). Sets
# $wine and a Wine prefix of our own in build/wine, so that no run depends on or changes the
# user's ~/.wine; the prefix is made on first use.
wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEDEBUG=-all
export WINEPREFIX=$wine_root/build/wine
# No Mono or Gecko installer prompts, and no menu entries for the Linux desktop (the Windows
# installer makes a Start menu shortcut; Wine would copy it into ~/.local/share).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# wine_prefix: makes the prefix if it is not complete yet. wineboot makes it (registry, system
# folders) and waits until it is complete; tests that start at the same time make it once.
wine_prefix() {
  mkdir -p "$WINEPREFIX"
  [[ ! -e "$WINEPREFIX/.complete" ]] || return 0
  (
    flock 9
    if [[ ! -e "$WINEPREFIX/.complete" ]]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$wineserver" -w
      touch "$WINEPREFIX/.complete"
    fi
  ) 9>"$WINEPREFIX/.lock"
}

# wine_session: starts the session's own processes (services, explorer) with no output of ours:
# they outlive the program that starts them, and one that held the pipe of a test's output would
# keep the test waiting for its end.
wine_session() {
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# wine_server: one wineserver for all the runs of the calling script (a run that starts while
# the previous server is shutting down can fail to start at all), started in the ready prefix
# and stopped when the script exits.
wine_server() {
  wine_prefix
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  "$wineserver" -p
  wine_session
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
}
