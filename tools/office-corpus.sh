#!/usr/bin/env bash
# Converts every DOCX, XLSX and PPTX file of a folder both ways with the native build's
# office_corpus driver (tools/corpus/office_corpus.cpp), one start per file, and counts the
# conversions refused, the files that crashed or hung, and the outputs that do not reopen as the
# same package. Usage: tools/office-corpus.sh FOLDER [REPORT]   (fetch one: tools/fetch-office-corpus.sh)
# REPORT (default /tmp/office-corpus-report.txt) gets one line per file and direction.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?usage: tools/office-corpus.sh FOLDER [REPORT]}
report=${2:-/tmp/office-corpus-report.txt}
# OFFICE_CORPUS_DRIVER: a driver built before (a copy, to compare two versions of the code).
driver=${OFFICE_CORPUS_DRIVER:-}
if [ -z "$driver" ]; then
  driver="$here/build/native/office_corpus"
  (cd "$here" && source tools/env.sh && cmake --preset native >/dev/null && cmake --build --preset native -j3 --target office_corpus >/dev/null) \
    || { echo "the driver did not build" >&2; exit 1; }
fi

: >"$report"
find "$folder" -type f \( -iname '*.docx' -o -iname '*.xlsx' -o -iname '*.pptx' -o -iname '*.docm' -o -iname '*.xlsm' -o -iname '*.pptm' \) -print0 \
  | sort -z | while IFS= read -r -d '' f; do
  out=$(timeout 120 "$driver" "$f" 2>/dev/null)
  rc=$?
  if [ $rc -ne 0 ]; then
    printf '%s\tcrashed rc=%s\n' "$f" "$rc" >>"$report"
  else
    while IFS= read -r line; do printf '%s\t%s\n' "$f" "$line" >>"$report"; done <<<"$out"
  fi
done
files=$(cut -f1 "$report" | sort -u | wc -l)
echo "files: $files   conversions: $(grep -vc $'\tcrashed ' "$report")"
for s in ok same refused invalid; do echo "$s: $(grep -c $'\t[a-z]* '"$s " "$report")"; done
echo "crashed files: $(grep -c $'\tcrashed ' "$report")"
echo "report: $report"
