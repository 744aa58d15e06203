#!/usr/bin/env bash
# Fails unless every DLL that the given Windows programs import is one that every Windows 10/11
# installation has. Wine carries more DLLs than Windows (zlib1.dll, for one), so a program that
# runs under Wine can still fail to start on a PC: this reads the import tables instead.
#   tools/check-imports.sh [--objdump PROGRAM] EXE...
set -euo pipefail

objdump=x86_64-w64-mingw32-objdump
if [ "${1:-}" = "--objdump" ]; then objdump=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [--objdump PROGRAM] EXE..." >&2; exit 2; }

# Windows' own DLLs that the build links (CMakeLists.txt, cmake/Dependencies.cmake), and nothing
# else: one joins this list only when the code truly calls into it.
allowed=(
  advapi32.dll bcrypt.dll comdlg32.dll crypt32.dll gdi32.dll iphlpapi.dll kernel32.dll
  msimg32.dll msvcrt.dll normaliz.dll ole32.dll secur32.dll shell32.dll shlwapi.dll user32.dll
  winmm.dll wldap32.dll ws2_32.dll
)

status=0
for exe in "$@"; do
  if ! dump=$("$objdump" -p "$exe" 2>&1); then
    echo "$exe: $objdump could not read it: $dump" >&2
    status=1
    continue
  fi
  # An executable without an import table cannot be a real Win32 program of ours.
  dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  if [ -z "$dlls" ]; then
    echo "$exe: no import table found" >&2
    status=1
    continue
  fi
  bad=()
  for dll in $dlls; do
    ok=0
    for a in "${allowed[@]}"; do [ "$dll" = "$a" ] && ok=1 && break; done
    [ $ok = 1 ] || bad+=("$dll")
  done
  echo "$(basename "$exe") imports: $(echo $dlls)"
  if [ ${#bad[@]} -gt 0 ]; then
    echo "$exe: imports DLLs that Windows does not have: ${bad[*]}" >&2
    status=1
  fi
done
exit $status
