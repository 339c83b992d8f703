# Sourced by the scripts that run konverter.exe under Wine, from the repository root. Sets $wine
# and a Wine prefix of our own in build/wine, so that no run depends on or changes the user's
# ~/.wine, and starts one wineserver for all the runs (a run that starts while the previous
# server is shutting down can fail to start at all); it stops when the script exits.
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build/wine
# No Mono or Gecko installer prompts, and no menu entries for the Linux desktop (the Windows
# installer makes a Start menu shortcut; Wine would copy it into ~/.local/share).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k 2>/dev/null || true
# wineboot makes the prefix (registry, system folders) and waits until it is complete; the
# server is started after it, in persistent mode, inside the ready prefix.
"$wine" wineboot --init >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
