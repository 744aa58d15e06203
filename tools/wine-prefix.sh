#!/usr/bin/env bash
# Makes the Wine prefix used by the Windows-side tests and the run command, once per build folder.
# Prints the prefix's folder.
set -euo pipefail
prefix=${1:?build folder}/wineprefix
stamp="$prefix/.dokvela-ready"
if [ ! -f "$stamp" ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$prefix"
  wine64 wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  # Screens and tests read Uzbek letters; map the UI font to one that has all of them.
  wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'DejaVu Sans' /f >/dev/null 2>&1
  wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI Semibold' /d 'DejaVu Sans' /f >/dev/null 2>&1
  # A crashing test must fail, not wait on a debugger dialog.
  wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
  wineserver -w || true
  touch "$stamp"
fi
echo "$prefix"
