#pragma once
// The savers of the PDF tools' results: one result through the save dialog, or several (the
// first through the dialog, the others into the same folder under their branded names, never
// over an existing file). A cancelled dialog or a failed write keeps the results for a later
// save; the results are emptied only when every file was written. UI thread only.
#include <string>
#include <vector>

#include "pdf/job_items.h"

void saveCombinedPDFResult();
void saveImageSeparateResults();
void saveOfficePDFResult();
void saveOfficeSeparateResults();
void saveMergePDFResult();
// list is compressResults or convertResults; label goes into the success status.
void savePDFUtilityResults(std::vector<pdfUtilityResultItem>& list, const std::string& label);
