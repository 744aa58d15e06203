/*
 * Checks whether the chosen PDF tool has the services it needs configured, returning the first
 * missing setting's error or success.
 */
#include "pdf/readiness.h"

#include "pdf/services/folvex.h"
#include "pdf/services/ilove.h"
#include "pdf/services/mergeapi.h"
#include "pdf/services/pdf24.h"
#include "pdf/services/png2pdf.h"

namespace {

// Keeps only whether the lookup failed.
Status isSet(const Result<std::string>& root) {
  if (!root) return fail(root.error());
  return {};
}

}  // namespace

Status pdfToolReady(const PDFToolChoice& c) {
  switch (c.tool) {
    case PDFTool::Images: return isSet(png2pdfSiteRoot());
    case PDFTool::Office:
      if (auto ok = isSet(pdf24SiteRoot()); !ok) return ok;
      // Combining several Office files into one also needs the merge service.
      if (c.officeMode == PDFMode::Combined && c.officeFiles > 1)
        if (auto join = isSet(mergeAPIAddress()); !join) return join;
      return {};
    case PDFTool::Merge: {
      // Otherwise either iLovePDF or the other merge service suffices; when both are missing the
      // iLovePDF error is reported.
      if (c.mergeOneWholeFile) return {};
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
