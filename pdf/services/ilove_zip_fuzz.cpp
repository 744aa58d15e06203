// The ZIP readers of the PDF replies over any bytes: the first PDF of an archive and the JPEG
// pages of the PDF-to-JPG result. Each fails with an error or gives only what it promises: a PDF
// within the entry limit that begins as one, at least one page and each a JPEG by its start.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/services/ilove_zip.h"
#include "pdf/services/pdfreply.h"
#include "pdf/workers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view zip(reinterpret_cast<const char*>(data), size);
  constexpr size_t limit = 1 << 20;
  if (auto pdf = firstPDFInZip(zip, limit); pdf && !pdf->empty() && (pdf->size() > limit || !looksLikePDF(*pdf, "")))
    std::abort();
  if (auto pages = jpegPagesFromZip(zip, "doc", "/tmp/doc.pdf", "doc.pdf"); pages) {
    if (pages->empty()) std::abort();
    for (const auto& p : *pages)
      if (!p.Data.starts_with("\xFF\xD8\xFF")) std::abort();
  }
  return 0;
}
