#pragma once
// The records that carry the results of the PDF jobs, and the hand-off of their lists from a
// job's background task to the UI thread (under `workerMu`, core/shared/window_state.h, beside
// `workerMessage`, `workerResult` and `workerResultName`).
#include <cstdint>
#include <string>
#include <vector>

// One produced file of the Office or images job.
struct officePDFResultItem {
  std::string Data;       // the produced PDF
  std::string Suggested;  // file name to offer when saving
  std::string Original;   // path of the input it was made from
};

// One produced file of the compress or convert job.
struct pdfUtilityResultItem {
  std::string Data;       // PDF, JPEG, DOCX, PPTX or XLSX
  std::string Suggested;
  std::string Original;   // path of the source PDF
  int64_t SourceSize{0};  // of the source PDF when the job read it
  int64_t ResultSize{0};  // of Data
};

// Results waiting to be saved (empty: none); UI thread.
inline std::string imageCombinedResult;
inline std::string imageCombinedName;
inline std::vector<officePDFResultItem> imageSeparateResults;
inline std::string officeCombinedResult;
inline std::string officeCombinedName;
inline std::vector<officePDFResultItem> officeSeparateResults;
inline std::vector<pdfUtilityResultItem> compressResults;
inline std::vector<pdfUtilityResultItem> convertResults;
// Drop every result of the images or the Office tool (combined, its name, the separate files).
void dropImageResults();
void dropOfficeResults();

// Guarded by workerMu.
inline std::vector<officePDFResultItem> workerOfficeItems;
inline std::vector<officePDFResultItem> workerImageItems;
inline std::vector<pdfUtilityResultItem> workerUtilityItems;

// A byte count in units of 1024: "%d B", "%.1f KB", "%.2f MB", "%.2f GB".
std::string humanBytes(int64_t n);
// "%d ta PDF tayyor: %s → %s (%.1f%% kichikroq)." over the totals, or "%d ta PDF tayyor."
// when the source total is below 1.
std::string compressionSummary(const std::vector<pdfUtilityResultItem>& items);
