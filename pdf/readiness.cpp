#include "pdf/readiness.h"

#include <optional>

#include "pdf/services/folvex.h"
#include "pdf/services/ilove.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/pdfreply.h"

namespace {

Status siteSet(std::string_view key, std::string_view service) {
  auto root = serviceSiteRoot(std::nullopt, key, service);
  if (!root) return fail(root.error());
  return {};
}

}  // namespace

Status pdfToolReady(const PDFToolChoice& c) {
  switch (c.tool) {
    case PDFTool::Images: return siteSet("png2pdf.site_root", "PNG2PDF");
    case PDFTool::Office:
      if (auto ok = siteSet("pdf24.site_root", "PDF24"); !ok) return ok;
      if (c.officeMode == PDFMode::Combined && c.officeFiles > 1)
        if (auto join = mergeAPIAddress(); !join) return fail(join.error());
      return {};
    case PDFTool::Merge: {
      auto ilove = iloveConfigured();
      if (ilove || folvexConfigured()) return {};
      return ilove;
    }
    case PDFTool::Compress: return iloveConfigured();
    case PDFTool::Convert: return c.target == ConvertTarget::JPG ? iloveConfigured() : Status{};
    case PDFTool::Edit:
    case PDFTool::OCR: return {};
  }
  return {};
}
