#!/usr/bin/env bash
# Makes the small real PDFs under tests/fixtures/pdf/ that the page-count tests read: some by
# LibreOffice (Writer, headless), some by cairo (python3-cairo), and copies of those rewritten
# by qpdf with object streams. The results are committed; run this only to remake them.
# Needs: libreoffice-writer-nogui (or any soffice), python3-cairo, qpdf.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/fixtures/pdf"
mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/dokvela-pdf-fixtures.XXXXXX")"
trap 'rm -rf "$work"' EXIT

for tool in soffice qpdf /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
/usr/bin/python3 -c 'import cairo' 2>/dev/null || { echo "missing: python3-cairo" >&2; exit 1; }

# A flat ODF text document of n pages, each starting with a page break.
writer_doc() {
  local n="$1" file="$2"
  {
    cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Break" style:family="paragraph">
   <style:paragraph-properties fo:break-before="page"/>
  </style:style>
 </office:automatic-styles>
 <office:body><office:text>
HEAD
    for i in $(seq 1 "$n"); do
      echo "  <text:p text:style-name=\"Break\">Sahifa $i: Oʻzbekcha matn, ўзбекча матн.</text:p>"
    done
    echo ' </office:text></office:body>'
    echo '</office:document>'
  } > "$file"
}

profile="file://$work/profile"
for n in 1 3 12; do
  writer_doc "$n" "$work/writer-$n.fodt"
  soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work" \
    "$work/writer-$n.fodt" >/dev/null 2>&1
  cp "$work/writer-$n.pdf" "$out/libreoffice-$n.pdf"
done

/usr/bin/python3 - "$out" <<'PY'
import sys, cairo
out = sys.argv[1]
for n in (2, 7):
    s = cairo.PDFSurface(f"{out}/cairo-{n}.pdf", 300, 200)
    c = cairo.Context(s)
    for i in range(n):
        c.set_font_size(24)
        c.move_to(20, 100)
        c.show_text(f"Sahifa {i + 1}")
        c.show_page()
    s.finish()
PY

# The same pages with page objects inside compressed object streams.
qpdf --object-streams=generate "$out/libreoffice-12.pdf" "$out/libreoffice-12-objstm.pdf"
qpdf --object-streams=generate "$out/cairo-7.pdf" "$out/cairo-7-objstm.pdf"

for f in "$out"/*.pdf; do
  echo "$(basename "$f") $(stat -c %s "$f") bytes, $(qpdf --show-npages "$f") pages"
done
