#pragma once
// Whether a PDF tool's job can finish in this build, before any file is chosen or sent: the
// not-set-up error (ErrorKind::NotConfigured) of the service it would need, so that the panel
// says so where the tool is chosen and no document leaves the computer for a job that cannot
// finish. The same checks the clients make before their first request. Pure over the endpoint
// settings; any thread.
#include <cstddef>

#include "core/base/choices.h"
#include "core/base/error.h"

struct PDFToolChoice {
  PDFTool tool{PDFTool::Images};
  PDFMode officeMode{PDFMode::Combined};
  size_t officeFiles{0};  // joining is needed only for two or more files in one PDF
  ConvertTarget target{ConvertTarget::JPG};
  bool mergeOneWholeFile{false};  // the merge order needs no service (mergeIsOneWholeFile)
};

// Success for a tool whose services are set up, for the local conversions (PDF to Word,
// PowerPoint, Excel) and for the editor and OCR, whose pages say it themselves. The merge
// needs iLovePDF or Folvex, unless its order is one whole file; with neither, iLovePDF's error.
Status pdfToolReady(const PDFToolChoice& c);
