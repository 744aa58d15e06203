#!/usr/bin/env bash
# The run command: builds Dokvela.exe and starts it under Wine, on the user's display, or on a
# virtual one (then a screenshot of the window is written after a few seconds, and the display
# and the program end together).
# Every step that may take a while says so before it starts: on a first run the Windows
# libraries and the program build for minutes, and another build may hold the libraries' cache.
echo "== Debian packages: checking what the build needs (tools/install-deps.sh installs what is missing)"
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$DOKVELA_ROOT/tools/xvfb.sh"
cd "$DOKVELA_ROOT"
echo "== Windows libraries: built once into ~/.cache/dokvela-deps, then reused"
dokvela_windows_deps
[ -f node_modules/pdfjs-dist/build/pdf.min.js ] || echo "== pdf.js: installing it (npm ci)"
dokvela_pdfjs
echo "== Dokvela.exe: building build/windows (the first build compiles the whole program: minutes)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Dokvela
echo "== Wine prefix: making build/windows/wineprefix when it is missing (a quarter of a minute)"
prefix=$(bash tools/wine-prefix.sh build/windows)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "Wine prefix: $prefix (the program's settings: $prefix/drive_c/users/$(id -un)/AppData/Roaming/Qorvanex)"
dokvela_display --own-session
if [ -z "${DOKVELA_VIRTUAL_DISPLAY:-}" ]; then
  echo "Dokvela runs on the display $DISPLAY; closing its window (or Esc) ends it."
  exec "$DOKVELA_WINE" build/windows/Dokvela.exe "$@"
fi

# On every ending (the program's own, Esc, Ctrl+C, SIGTERM, SIGHUP): the program first, then
# every Wine process of its prefix, then the display they draw on, which neither outlives.
pid=""
stop() {
  trap - EXIT INT TERM HUP
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    echo "Ending Dokvela..."
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  "$DOKVELA_WINESERVER" -k 2>/dev/null || true
  timeout 10 "$DOKVELA_WINESERVER" -w 2>/dev/null || true
  kill "$DOKVELA_XVFB_PID" 2>/dev/null || true
  wait "$DOKVELA_XVFB_PID" 2>/dev/null || true
  echo "Dokvela's Wine processes are ended and the virtual display $DISPLAY is stopped."
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

shot="$DOKVELA_ROOT/build/screenshot.png"
echo "No display found: Dokvela runs on the virtual display $DISPLAY (Xvfb), which no screen shows."
# In a session of its own, like the display: Ctrl+C reaches only this script, whose trap ends
# them in order.
setsid "$DOKVELA_WINE" build/windows/Dokvela.exe "$@" &
pid=$!
echo "Waiting 8 s for the window, then a screenshot of it..."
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
