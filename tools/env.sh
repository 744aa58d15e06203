# Sourced by the tool scripts: installs what is missing and exports the dependency folders.
set -euo pipefail
DOKVELA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DOKVELA_ROOT
bash "$DOKVELA_ROOT/tools/install-deps.sh"
DOKVELA_HTTPLIB_DIR=$(bash "$DOKVELA_ROOT/tools/fetch-httplib.sh")
export DOKVELA_HTTPLIB_DIR
dokvela_windows_deps() {
  # One build of the libraries at a time per cache folder: clones on one machine share it.
  local cache=${DOKVELA_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dokvela-deps}
  mkdir -p "$cache"
  DOKVELA_WIN_DEPS=$(flock "$cache/.lock" bash "$DOKVELA_ROOT/tools/build-windows-deps.sh" | tail -n 1)
  export DOKVELA_WIN_DEPS
}
dokvela_pdfjs() {
  # pdf.js, pinned by package-lock.json.
  if [ ! -f "$DOKVELA_ROOT/node_modules/pdfjs-dist/build/pdf.min.js" ]; then
    (cd "$DOKVELA_ROOT" && npm ci --no-audit --no-fund --silent)
  fi
}
