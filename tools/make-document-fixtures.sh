#!/usr/bin/env bash
# Makes the real Office packages in tests/fixtures/documents/ with LibreOffice (run once by hand;
# the tests only read the committed results and never need LibreOffice).
#   apt-get install libreoffice-writer libreoffice-calc libreoffice-impress
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/fixtures/documents"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat > "$work/letter.html" <<'HTML'
<html><head><meta charset="utf-8"></head><body>
<h1>Toshkent shahri</h1>
<p>Assalomu alaykum! Bugun <b>Tosh</b>kent shahrida ob-havo yaxshi: quyosh chiqdi.</p>
<p>O'zbekiston &amp; yangi yil: &quot;ertaga&quot; kecha<br>shahar bog'i</p>
<p>Manzil: https://example.uz/yangiliklar va pochta info@example.uz</p>
<table border="1"><tr><td>Maktab</td><td>Choyxona</td></tr><tr><td>Yo'l</td><td>12345</td></tr></table>
</body></html>
HTML

cat > "$work/table.csv" <<'CSV'
Shahar,Aholi,Izoh
Toshkent,3000000,poytaxt
Samarqand,550000,qadimiy shahar
Buxoro,280000,"O'zbekiston, Buxoro viloyati"
CSV

cat > "$work/slides.fodp" <<'FODP'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation>
  <draw:page draw:name="1">
   <draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box>
    <text:p>Yangi loyiha: Toshkent</text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="2cm" svg:y="6cm" svg:width="20cm" svg:height="8cm"><draw:text-box>
    <text:p>Bizning maqsad<text:tab/>shahar<text:line-break/>hayotini yaxshilash</text:p>
    <text:p>Choyxona va bog' o'rtasida yo'l</text:p></draw:text-box></draw:frame>
  </draw:page>
  <draw:page draw:name="2">
   <draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box>
    <text:p>Rahmat! Savollar?</text:p></draw:text-box></draw:frame>
  </draw:page>
 </office:presentation></office:body>
</office:document>
FODP

soffice --headless --norestore --convert-to docx:"MS Word 2007 XML" --outdir "$work" "$work/letter.html" >/dev/null
soffice --headless --norestore --infilter="CSV:44,34,76" --convert-to xlsx:"Calc MS Excel 2007 XML" --outdir "$work" "$work/table.csv" >/dev/null
soffice --headless --norestore --convert-to pptx:"Impress MS PowerPoint 2007 XML" --outdir "$work" "$work/slides.fodp" >/dev/null
cp "$work/letter.docx" "$work/table.xlsx" "$work/slides.pptx" "$out/"
ls -l "$out"
