#!/usr/bin/env bash
# Makes the Wine prefix used by the Windows-side tests and the run command, once per build folder.
# Prints the prefix's folder.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -euo pipefail
mkdir -p "${1:?build folder}"
prefix=$(cd "$1" && pwd)/wineprefix
stamp="$prefix/$DOKVELA_PREFIX_STAMP"
# Starting Wine in a new prefix takes a quarter of a minute: a prefix made on this machine before,
# by the same Wine and this script, is copied (kept in the user's cache folder).
kept="${XDG_CACHE_HOME:-$HOME/.cache}/dokvela-wine/prefix-$( ("$DOKVELA_WINE" --version; cat "$0") 2>&1 | sha256sum | cut -c1-16)"
if [ ! -e "$prefix" ] && [ -f "$kept/$DOKVELA_PREFIX_STAMP" ]; then
  cp -a "$kept" "$prefix"
fi
if [ ! -f "$stamp" ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$prefix"
  # A prefix of an earlier version of these settings is kept and only gets the settings below.
  if [ ! -f "$prefix/system.reg" ]; then
    "$DOKVELA_WINE" wineboot -i >/dev/null 2>&1 || true
    "$DOKVELA_WINESERVER" -w || true
  fi
  # Screens and tests read Uzbek letters: the UI font maps to one that has all of them (ʻ ‘ ’ ў ғ
  # қ ҳ) and whose letters are about as wide as Segoe UI's. FreeSans is within 3% of Arial's
  # widths (Arial's are within 1% of Segoe UI's); DejaVu Sans is 15% wider and cut titles short.
  # Liberation Sans has Arial's widths, but Wine 8 misapplies its Cyrillic positioning: "зд"
  # came out small and raised, and painting it crashed in gdi32 (GPOS_apply_lookup).
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'FreeSans' /f >/dev/null 2>&1
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI Semibold' /d 'FreeSans' /f >/dev/null 2>&1
  # Without a window manager (Xvfb) only unmanaged windows take their maximised size.
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # A crashing test must fail, not wait on a debugger dialog.
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$DOKVELA_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
  "$DOKVELA_WINESERVER" -w || true
  touch "$stamp"
  if [ ! -e "$kept" ]; then
    mkdir -p "$(dirname "$kept")"
    tmp=$(mktemp -d "$kept.XXXXXX")
    cp -a "$prefix/." "$tmp/" && mv -T "$tmp" "$kept" 2>/dev/null || rm -rf "$tmp"
  fi
fi
echo "$prefix"
