# Sourced by the tool scripts: installs what is missing and exports the dependency folders.
set -euo pipefail
DOKVELA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DOKVELA_ROOT
bash "$DOKVELA_ROOT/tools/install-deps.sh"
DOKVELA_HTTPLIB_DIR=$(bash "$DOKVELA_ROOT/tools/fetch-httplib.sh")
export DOKVELA_HTTPLIB_DIR
dokvela_windows_deps() {
  DOKVELA_WIN_DEPS=$(bash "$DOKVELA_ROOT/tools/build-windows-deps.sh" | tail -n 1)
  export DOKVELA_WIN_DEPS
}
dokvela_pdfjs() {
  # pdf.js, pinned by package-lock.json.
  if [ ! -f "$DOKVELA_ROOT/node_modules/pdfjs-dist/build/pdf.min.js" ]; then
    (cd "$DOKVELA_ROOT" && npm ci --no-audit --no-fund --silent)
  fi
}
