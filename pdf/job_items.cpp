/*
 * Formats byte counts and the compression summary, and empties the stored results of the images
 * and Office tools.
 */
#include "pdf/job_items.h"

#include "core/base/strings.h"

std::string humanBytes(int64_t n) {
  // The thresholds are powers of 1024: 1536 gives "1.5 KB" and 1048576 gives "1.00 MB".
  if (n < 1024) return std::to_string(n) + " B";
  if (n < 1048576) return printfText("%.1f KB", double(n) / 1024);
  if (n >= 1073741824) return printfText("%.2f GB", double(n) / 1073741824.0);
  return printfText("%.2f MB", double(n) / 1048576.0);
}

std::string compressionSummary(const std::vector<pdfUtilityResultItem>& items) {
  int64_t source = 0, result = 0;
  for (const auto& it : items) {
    source += it.SourceSize;
    result += it.ResultSize;
  }
  if (source < 1) return printfText("%d ta PDF tayyor.", int(items.size()));
  // The percentage saved of the source total: 2097152 source bytes and 1572864 result bytes give
  // 25.0%. A result larger than the source is shown as 0.
  double saving = double(source - result) * 100 / double(source);
  if (saving < 0) saving = 0;
  return printfText("%d ta PDF tayyor: %s → %s (%.1f%% kichikroq).", int(items.size()), humanBytes(source).c_str(),
                    humanBytes(result).c_str(), saving);
}

void dropImageResults() {
  imageCombinedResult.clear();
  imageCombinedName.clear();
  imageSeparateResults.clear();
}

void dropOfficeResults() {
  officeCombinedResult.clear();
  officeCombinedName.clear();
  officeSeparateResults.clear();
}
