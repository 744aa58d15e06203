#!/usr/bin/env bash
# Runs a Windows program under the build's Wine prefix (ctest's cross-compiling emulator).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
set -uo pipefail
exe=${1:?program}
shift
build=$(cd "$(dirname "$exe")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/$DOKVELA_PREFIX_STAMP" ] || bash "$(dirname "$0")/wine-prefix.sh" "$build" >/dev/null
exec "$DOKVELA_WINE" "$exe" "$@"
