#pragma once
// Small real PDFs for the text-layer tests and benchmarks: pages of lines in the standard font
// Times-Roman (WinAnsi encoding, with a font descriptor so that its ascent is known), written
// with a correct cross-reference table. Header only, so that benchmarks can use it too.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct PDFTextLine {
  double x{72};     // baseline start, points from the left
  double y{700};    // baseline, points from the bottom
  double size{24};  // font size in points
  std::string text;  // UTF-8; ASCII and ‘ ’ “ ” only (WinAnsi)
};

inline constexpr double textPDFAscent = 0.891;  // the descriptor's Ascent / 1000

// A PDF string literal of the text in WinAnsi.
inline std::string winAnsiLiteral(std::string_view utf8) {
  std::string out = "(";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + 2]);
      const char mapped = t == 0x98 ? '\x91' : t == 0x99 ? '\x92' : t == 0x9C ? '\x93' : t == 0x9D ? '\x94' : '?';
      out += mapped;
      i += 2;
      continue;
    }
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += static_cast<char>(c < 0x80 ? c : '?');
  }
  return out + ")";
}

inline std::string textPDF(const std::vector<std::vector<PDFTextLine>>& pages, double width = 612, double height = 792) {
  std::vector<std::string> objects;  // object n is objects[n - 1]
  const int pagesObj = 2, fontObj = 3, firstPage = 5;  // 4: the font descriptor
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(firstPage + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding"
                    " /FontDescriptor 4 0 R >>");
  objects.push_back("<< /Type /FontDescriptor /FontName /Times-Roman /Flags 34 /FontBBox [-168 -218 1000 898]"
                    " /ItalicAngle 0 /Ascent 891 /Descent -216 /CapHeight 662 /StemV 84 /MissingWidth 500 >>");
  char box[96];
  std::snprintf(box, sizeof box, "[0 0 %.3f %.3f]", width, height);
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string content = "0 0 1 rg 20 20 40 40 re f\n";  // a square: a page with no text still draws
    for (const auto& l : pages[i]) {
      char head[96];
      std::snprintf(head, sizeof head, "BT /F1 %.3f Tf %.3f %.3f Td ", l.size, l.x, l.y);
      content += head + winAnsiLiteral(l.text) + " Tj ET\n";
    }
    objects.push_back("<< /Type /Page /Parent " + std::to_string(pagesObj) + " 0 R /MediaBox " + box +
                      " /Resources << /Font << /F1 " + std::to_string(fontObj) + " 0 R >> >> /Contents " +
                      std::to_string(firstPage + 2 * i + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char row[24];
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
    pdf += row;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}
