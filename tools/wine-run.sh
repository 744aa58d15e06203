#!/usr/bin/env bash
# Runs a Windows program under the build's Wine prefix (ctest's cross-compiling emulator).
# With DOKVELA_WINE_SUITE=NAME (set by ctest for each Windows test program) the program gets a
# prefix and an X display of its own: a fresh copy of the build's prefix and its own Xvfb, so the
# test programs can run side by side (they install stand-ins into the system folder, move the
# pointer, use the clipboard and capture the screen).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -uo pipefail
exe=${1:?program}
shift
build=$(cd "$(dirname "$exe")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
ready() { [ -f "$build/wineprefix/$DOKVELA_PREFIX_STAMP" ]; }
if ! ready; then
  (flock 9; ready || bash "$(dirname "$0")/wine-prefix.sh" "$build" >/dev/null) 9>"$build/.wineprefix.lock"
fi
if [ -z "${DOKVELA_WINE_SUITE:-}" ]; then
  export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
  exec "$DOKVELA_WINE" "$exe" "$@"
fi

export WINEPREFIX="$build/wineprefix-$DOKVELA_WINE_SUITE"
# Ends every process of this prefix. A process that the server no longer holds (a console host
# left behind) would keep the output pipe that ctest reads to its end, and the run would never
# end: whatever still runs with this prefix is killed too.
end_prefix() {
  "$DOKVELA_WINESERVER" -k 2>/dev/null
  local p
  for p in $(pgrep -f '/wine|\.exe' || true); do
    [ "$p" = $$ ] && continue
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill -9 "$p" 2>/dev/null
  done
  return 0
}
end_prefix
rm -rf "$WINEPREFIX"
cp -a "$build/wineprefix" "$WINEPREFIX"
source "$(dirname "$0")/xvfb.sh"
dokvela_new_display || exit 1
"$DOKVELA_WINE" "$exe" "$@"
status=$?
end_prefix
kill "$DOKVELA_XVFB_PID" 2>/dev/null
wait "$DOKVELA_XVFB_PID" 2>/dev/null
# A failed run's prefix stays for a look at what the tests left.
[ $status -eq 0 ] && rm -rf "$WINEPREFIX"
exit $status
