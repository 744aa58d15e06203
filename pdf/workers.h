#pragma once
// The five PDF workers (images to PDF, Office to PDF, merge, compress, convert): each walks its
// job's inputs in order, calls the web clients or the local Office conversions, names the
// results and reports its progress through `updatePDFWorker` (pdf/services/pdfreply.h). A worker runs on the job's
// background task, reads only its own arguments, records the input it works on
// (trackWorkFile), passes workCheckpoint before each input, and stops at the first failure
// with one error (nothing of the partial work is kept). Percentages are integer arithmetic.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/choices.h"
#include "core/base/error.h"
#include "pdf/job_items.h"
#include "pdf/merge_model.h"
#include "pdf/services/ilove_zip.h"

// The stem of an input: its base name less the part from the last dot of the name.
std::string inputStem(std::string_view path);

// What a worker produces: one PDF with its name, and/or the separate items.
struct PDFWorkResult {
  std::string Data;
  std::string Name;
  std::vector<officePDFResultItem> Items;
};

struct NamedPDF {
  std::string Data;
  std::string Name;
};

// The conversion of one Office file (pdf24ConvertOne). Tests put their own in place: PDF24 is
// reached only over https on its own hosts, which no test server can stand for.
extern std::function<Result<std::string>(const std::string& path, int k, int n)> officeToPDF;

// Office files (DOCX, XLSX, PPTX) to PDF through PDF24; "separate" gives items only, any other
// mode one PDF (joined by the merge API when there are several files).
Result<PDFWorkResult> runOfficePDFConversion(const std::vector<std::string>& paths, PDFMode mode);
// The page-level merge of iLovePDF, and Folvex when that fails or gives no bytes.
Result<NamedPDF> runProfessionalPDFMerge(const std::vector<mergePDFFile>& files, const std::vector<mergePDFPage>& pages);
// "low", "extreme", anything else "recommended".
Result<std::vector<pdfUtilityResultItem>> runPDFCompression(const std::vector<std::string>& paths, Compression level);
// "jpg" (iLovePDF), "word", "powerpoint", "excel" (local); anything else "jpg".
Result<std::vector<pdfUtilityResultItem>> runPDFFormatConversion(const std::vector<std::string>& paths,
                                                                 ConvertTarget target);
// Images to PDF in one PNG2PDF session; "separate" gives one item per image, any other mode
// one PDF of all images.
Result<PDFWorkResult> runImagePDFConversion(const std::vector<std::string>& paths, PDFMode mode);

// The target's label: "JPG", "Word", "PowerPoint" or "Excel".
std::string pdfFormatLabel(ConvertTarget target);
// The JPEG pages of a ZIP reply, named "<stem>_page_%03d.jpg" in archive order: the ".jpg" and
// ".jpeg" entries whose bytes begin as a JPEG does (FF D8 FF); others are no page. A page over
// pageLimit bytes, or pages over totalLimit together, fail the whole result.
inline constexpr size_t jpegPageLimit = 125'829'120;  // 120 MiB
Result<std::vector<pdfUtilityResultItem>> jpegPagesFromZip(std::string_view zip, const std::string& stem,
                                                           const std::string& pdfPath, std::string_view baseName,
                                                           size_t pageLimit = jpegPageLimit,
                                                           size_t totalLimit = zipTotalLimit);
