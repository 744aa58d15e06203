#pragma once
// Small valid PDFs saved again in place, as a viewer saves an added annotation, a filled form
// or a signature: each save appends the objects it changed, under their old numbers, and a
// cross-reference stream of its own that points to the save before. Objects may go into
// compressed object streams. Header only, so that benchmarks can use it too.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

inline std::string deflatedForPDF(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

class UpdatedPDF {
 public:
  // Object num as a plain object of the current save.
  UpdatedPDF& object(int num, const std::string& body) {
    entries_[num] = {1, bytes_.size(), 0};
    bytes_ += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    return *this;
  }

  // Object stream num of the current save, holding the given objects.
  UpdatedPDF& objectStream(int num, const std::vector<std::pair<int, std::string>>& objects) {
    std::string header, data;
    for (size_t i = 0; i < objects.size(); ++i) {
      header += std::to_string(objects[i].first) + " " + std::to_string(data.size()) + " ";
      data += objects[i].second + "\n";
      entries_[objects[i].first] = {2, uint64_t(num), i};
    }
    const std::string z = deflatedForPDF(header + data);
    return object(num, "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                           std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
                           std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream");
  }

  // Ends the current save with its cross-reference stream; object 1 is the catalog.
  UpdatedPDF& save() {
    const int xref = std::max(size_, entries_.empty() ? 1 : entries_.rbegin()->first + 1);
    size_ = xref + 1;
    const size_t at = bytes_.size();
    entries_[xref] = {1, at, 0};
    if (prev_ == 0) entries_[0] = {0, 0, 65535};
    std::string index, data;
    for (const auto& [num, e] : entries_) {
      index += std::to_string(num) + " 1 ";
      data += char(e.type);
      for (int shift = 24; shift >= 0; shift -= 8) data += char((e.field >> shift) & 0xFF);
      data += char((e.index >> 8) & 0xFF);
      data += char(e.index & 0xFF);
    }
    bytes_ += std::to_string(xref) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size_) +
              " /W [1 4 2] /Index [" + index + "] /Root 1 0 R" +
              (prev_ ? " /Prev " + std::to_string(prev_) : std::string()) + " /Length " +
              std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
              std::to_string(at) + "\n%%EOF\n";
    prev_ = at;
    entries_.clear();
    return *this;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  struct Entry {
    int type;        // 0 free, 1 plain object, 2 in an object stream
    uint64_t field;  // offset, or the object stream's number
    uint64_t index;  // generation, or the place in the object stream
  };
  std::string bytes_ = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, Entry> entries_;
  int size_{1};
  size_t prev_{0};
};

// The objects of a small document: catalog 1, page tree 2, pages from 3 on.
inline std::string pdfCatalog() { return "<< /Type /Catalog /Pages 2 0 R >>"; }
inline std::string pdfPageTree(int pages) {
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  return "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
}
// A page; annot is the number of its one annotation, 0 for none.
inline std::string pdfPage(int annot = 0) {
  return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200]" +
         (annot ? " /Annots [" + std::to_string(annot) + " 0 R]" : std::string()) + " >>";
}
inline std::string pdfHighlight() {
  return "<< /Type /Annot /Subtype /Highlight /Rect [20 90 120 110] /QuadPoints [20 110 120 110 20 90 120 90] "
         "/C [1 1 0] >>";
}

// A document of the given pages, saved once.
inline UpdatedPDF pdfOfPages(int pages) {
  UpdatedPDF pdf;
  pdf.object(1, pdfCatalog()).object(2, pdfPageTree(pages));
  for (int i = 0; i < pages; ++i) pdf.object(3 + i, pdfPage());
  return std::move(pdf.save());
}
