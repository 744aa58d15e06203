#!/usr/bin/env bash
# Stages cpp-httplib from Debian's source package into the cache, split by its own split.py into
# httplib.h (declarations) and httplib.cc (compiled once per build, not in every file that
# includes the header); prints its folder.
set -euo pipefail
cache=${DOKVELA_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dokvela-deps}
dir="$cache/httplib-0.11.4-split"
if [ ! -f "$dir/.complete" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source -q cpp-httplib >/dev/null 2>&1) || { echo "apt-get source cpp-httplib failed" >&2; exit 1; }
  src=$(find "$work" -maxdepth 1 -type d -name '*httplib*' | head -n 1)
  (cd "$src" && python3 ./split.py -o "$work/out" >/dev/null) || { echo "splitting httplib.h failed" >&2; exit 1; }
  mkdir -p "$dir"
  cp "$work/out/httplib.h" "$work/out/httplib.cc" "$dir/"
  touch "$dir/.complete"
  rm -rf "$work"
fi
echo "$dir"
