#!/usr/bin/env bash
# Starts the built Dokvela.exe under Wine on a virtual display, waits, writes a PNG of the screen
# and ends the program. Usage: tools/screenshot.sh OUT.png [seconds] [-- program arguments]
# The environment variable DOKVELA_CONFIG_HOME, when set, becomes the program's APPDATA;
# DOKVELA_EXE names another build's Dokvela.exe (its folder then holds the Wine prefix);
# DOKVELA_SHOT_CLICKS lists screen points "X,Y X,Y ..." clicked in turn, a second apart, after
# the wait (a page of the sidebar, a tab), so that the picture shows another page.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?output png}; shift
wait_s=${1:-6}; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
source "$root/tools/xvfb.sh"
unset DISPLAY
dokvela_display
exe=${DOKVELA_EXE:-$root/build/windows/Dokvela.exe}
prefix=$(bash "$root/tools/wine-prefix.sh" "$(dirname "$exe")")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -n "${DOKVELA_CONFIG_HOME:-}" ] && export APPDATA="$DOKVELA_CONFIG_HOME"
"$DOKVELA_WINE" "$exe" "$@" &
pid=$!
sleep "$wait_s"
for point in ${DOKVELA_SHOT_CLICKS:-}; do
  xdotool mousemove "${point%,*}" "${point#*,}" click 1
  sleep 1
done
import -window root "$out"
kill "$pid" 2>/dev/null || true
WINEPREFIX=$prefix "$DOKVELA_WINESERVER" -k 2>/dev/null || true
kill "${DOKVELA_XVFB_PID:-}" 2>/dev/null || true
echo "$out"
