# Sourced: makes sure DISPLAY names a working X server, starting Xvfb (depth 24) when needed.
# Xvfb picks a free display number itself (-displayfd), so leftovers of other runs never clash.
# With --own-session the Xvfb started is out of the terminal's reach (setsid): Ctrl+C there then
# reaches only the script, which ends what runs on the display before the display itself.
dokvela_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  if [ -n "${DISPLAY:-}" ] && command -v xset >/dev/null && xset q >/dev/null 2>&1; then return 0; fi
  dokvela_new_display "$@"
}

# Starts an Xvfb of its own (1920x1080, depth 24) and points DISPLAY at it; its pid in
# DOKVELA_XVFB_PID. Takes --own-session as dokvela_display does.
dokvela_new_display() {
  local fifo n session=()
  [ "${1:-}" = --own-session ] && session=(setsid)
  fifo=$(mktemp -u /tmp/dokvela-xvfb.XXXXXX)
  mkfifo "$fifo"
  # setsid, not the first of its process group here, becomes Xvfb itself: the pid is Xvfb's.
  "${session[@]}" Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  DOKVELA_XVFB_PID=$!
  read -r -t 20 n <"$fifo" || n=""
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "Xvfb did not start" >&2
    kill "$DOKVELA_XVFB_PID" 2>/dev/null || true
    return 1
  fi
  export DISPLAY=":$n"
  DOKVELA_VIRTUAL_DISPLAY=1
  return 0
}
