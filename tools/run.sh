#!/usr/bin/env bash
# The run command: builds Dokvela.exe and starts it under Wine, on the user's display, or on a
# virtual one (then a screenshot of the window is written after a few seconds).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$DOKVELA_ROOT/tools/xvfb.sh"
cd "$DOKVELA_ROOT"
dokvela_windows_deps
dokvela_pdfjs
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Dokvela
dokvela_display
prefix=$(bash tools/wine-prefix.sh build/windows)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DOKVELA_VIRTUAL_DISPLAY:-}" ]; then
  shot="$DOKVELA_ROOT/build/screenshot.png"
  echo "No display found: Dokvela runs on the virtual display $DISPLAY; a screenshot goes to $shot"
  "$DOKVELA_WINE" build/windows/Dokvela.exe "$@" &
  pid=$!
  sleep 8
  import -window root "$shot" && echo "Screenshot written: $shot"
  wait $pid
else
  exec "$DOKVELA_WINE" build/windows/Dokvela.exe "$@"
fi
