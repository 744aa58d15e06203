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
  # Said when it happens: the other build may take minutes, and nothing else is printed meanwhile.
  DOKVELA_WIN_DEPS=$(
    {
      flock -n 9 || {
        echo "[windows deps] another build holds the libraries' cache ($cache/.lock): waiting for it to end" >&2
        flock 9
      }
      # The script prints only while it builds: its first line is the start of a long build.
      bash "$DOKVELA_ROOT/tools/build-windows-deps.sh" 2> >(
        first=1
        while IFS= read -r line; do
          [ $first = 1 ] && echo "[windows deps] building the Windows libraries for this tree into $cache:" \
            "some minutes, once; later builds reuse them" >&2
          first=0
          printf '%s\n' "$line" >&2
        done
      )
    } 9>"$cache/.lock" | tail -n 1
  )
  export DOKVELA_WIN_DEPS
}
dokvela_pdfjs() {
  # pdf.js, pinned by package-lock.json.
  if [ ! -f "$DOKVELA_ROOT/node_modules/pdfjs-dist/build/pdf.min.js" ]; then
    (cd "$DOKVELA_ROOT" && npm ci --no-audit --no-fund --silent)
  fi
}
