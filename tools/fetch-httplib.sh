#!/usr/bin/env bash
# Stages cpp-httplib's single header from Debian's source package into the cache; prints its folder.
set -euo pipefail
cache=${DOKVELA_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dokvela-deps}
dir="$cache/httplib-0.11.4"
if [ ! -f "$dir/httplib.h" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source -q cpp-httplib >/dev/null 2>&1) || { echo "apt-get source cpp-httplib failed" >&2; exit 1; }
  src=$(find "$work" -maxdepth 1 -type d -name '*httplib*' | head -n 1)
  mkdir -p "$dir"
  cp "$src/httplib.h" "$dir/httplib.h.tmp" && mv "$dir/httplib.h.tmp" "$dir/httplib.h"
  rm -rf "$work"
fi
echo "$dir"
