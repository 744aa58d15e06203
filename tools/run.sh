#!/usr/bin/env bash
# The run command: builds Dokvela.exe and starts it under Wine, on the user's display, or on a
# virtual one (then a screenshot of the window is written after a few seconds, and the display
# and the program end together).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$DOKVELA_ROOT/tools/xvfb.sh"
cd "$DOKVELA_ROOT"
dokvela_windows_deps
dokvela_pdfjs
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Dokvela
prefix=$(bash tools/wine-prefix.sh build/windows)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "Wine prefix: $prefix (the program's settings: $prefix/drive_c/users/$(id -un)/AppData/Roaming/Qorvanex)"
dokvela_display
if [ -z "${DOKVELA_VIRTUAL_DISPLAY:-}" ]; then
  echo "Dokvela runs on the display $DISPLAY; closing its window (or Esc) ends it."
  exec "$DOKVELA_WINE" build/windows/Dokvela.exe "$@"
fi

pid=""
stop() {
  trap - EXIT INT TERM
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    "$DOKVELA_WINESERVER" -k 2>/dev/null || true
  fi
  # Wine's own processes leave the display a moment after the program.
  timeout 10 "$DOKVELA_WINESERVER" -w 2>/dev/null || true
  kill "$DOKVELA_XVFB_PID" 2>/dev/null || true
  wait "$DOKVELA_XVFB_PID" 2>/dev/null || true
  echo "The virtual display $DISPLAY is stopped."
}
trap stop EXIT
# A program started in the background ignores Ctrl+C: the trap ends it.
trap 'exit 130' INT
trap 'exit 143' TERM

shot="$DOKVELA_ROOT/build/screenshot.png"
echo "No display found: Dokvela runs on the virtual display $DISPLAY (Xvfb), which no screen shows."
"$DOKVELA_WINE" build/windows/Dokvela.exe "$@" &
pid=$!
sleep 8
if kill -0 "$pid" 2>/dev/null; then
  import -window root "$shot" && echo "Screenshot of the window: $shot"
  cat <<EOF
Dokvela is still running there. Another picture of it now:
  DISPLAY=$DISPLAY import -window root shot.png
To see and use the window itself, run tools/run.sh where DISPLAY names a working X display
(a desktop session, or ssh -X); it then starts there and takes no screenshot.
Ctrl+C here ends Dokvela and stops the virtual display; so does Esc in the program:
  DISPLAY=$DISPLAY xdotool key Escape
EOF
fi
status=0
wait "$pid" || status=$?
echo "Dokvela ended (exit code $status)."
exit "$status"
