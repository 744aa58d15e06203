#!/usr/bin/env bash
# Makes the Wine prefix used by the Windows-side tests and the run command, once per build folder.
# Prints the prefix's folder.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -euo pipefail
mkdir -p "${1:?build folder}"
prefix=$(cd "$1" && pwd)/wineprefix
stamp="$prefix/.dokvela-ready-2"
if [ ! -f "$stamp" ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$prefix"
  "$DOKVELA_WINE" wineboot -i >/dev/null 2>&1 || true
  "$DOKVELA_WINESERVER" -w || true
  # Screens and tests read Uzbek letters; map the UI font to one that has all of them.
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'DejaVu Sans' /f >/dev/null 2>&1
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI Semibold' /d 'DejaVu Sans' /f >/dev/null 2>&1
  # Without a window manager (Xvfb) only unmanaged windows take their maximised size.
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # A crashing test must fail, not wait on a debugger dialog.
  "$DOKVELA_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$DOKVELA_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
  "$DOKVELA_WINESERVER" -w || true
  touch "$stamp"
fi
echo "$prefix"
