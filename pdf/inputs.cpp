/*
 * Holds the four input lists and fills them from dropped or picked paths. Each public add function
 * runs the shared addToList loop. The loop filters by extension, by case-folded duplicate, by file
 * system state and, for some kinds, by a count or size limit, and records the entered paths in the
 * history. The caller then writes the status from the list's length and last entry, remembers that
 * entry's folder, and resets progress and finished results as its tool needs. The extension checks
 * and lowerPath are also used by the merge model.
 */
#include "pdf/inputs.h"

#include <array>
#include <filesystem>
#include <unordered_set>

#include <utf8proc.h>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/history.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/job_items.h"

std::vector<std::string> imageFiles;
std::vector<std::string> officeFiles;
std::vector<std::string> compressFiles;
std::vector<std::string> convertFiles;

namespace {

// Lower-cases ext first, so the accepted entries must be written in lower case; ".JPEG" becomes
// ".jpeg" and matches.
bool oneOf(std::string_view ext, std::initializer_list<std::string_view> accepted) {
  std::string lower = lowerPath(ext);
  for (auto a : accepted) {
    if (lower == a) return true;
  }
  return false;
}

// Equal under simple case folding, code point by code point.
bool foldEqual(std::string_view a, std::string_view b) {
  // Each side keeps its own byte index, because a code point and its other case may take different
  // UTF-8 lengths. Two code points match if they are equal, or equal after lower- or upper-casing;
  // ".PDF" against ".pdf" matches at every step.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    auto x = static_cast<utf8proc_int32_t>(decodeUTF8(a, i));
    auto y = static_cast<utf8proc_int32_t>(decodeUTF8(b, j));
    if (x != y && utf8proc_tolower(x) != utf8proc_tolower(y) &&
        utf8proc_toupper(x) != utf8proc_toupper(y)) {
      return false;
    }
  }
  // Both strings must be used up, so ".pdfx" against ".pdf" fails even though the common part
  // matched.
  return i == a.size() && j == b.size();
}

enum class ListKind { Images, Office, UtilityPDF };

bool accepts(ListKind kind, std::string_view path) {
  switch (kind) {
    case ListKind::Images: return isSupportedImage(path);
    case ListKind::Office: return isSupportedOfficePDF(path);
    case ListKind::UtilityPDF: return isSupportedPDF(path);
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

// Steps shared by the three variants: the loop over the paths, then the folder memory and
// the status. Returns how many paths entered.
size_t addToList(std::vector<std::string>& list, const std::vector<std::string>& paths,
                 ListKind kind) {
  // Seeded with the list's entries, lower-cased, and grown with each new entry. A path is
  // therefore rejected whether it repeats an earlier list entry or an earlier path in the same
  // call, in any letter case.
  std::unordered_set<std::string> seen;
  for (const auto& p : list) seen.insert(lowerPath(p));
  size_t added = 0;
  std::vector<std::string> opened;
  for (const auto& path : paths) {
    // The cap is tested before the path itself. Once the list holds maxImageFiles, the loop stops,
    // and unsupported paths skipped earlier never used up a place.
    if (kind == ListKind::Images && list.size() >= maxImageFiles) break;
    if (!accepts(kind, path)) continue;
    std::string lower = lowerPath(path);
    // The duplicate test comes before the file check, so a repeat is dropped even if the listed
    // entry no longer exists on disk.
    if (seen.contains(lower)) continue;
    int64_t size = 0;
    if (checkFile(path, size) != FileCheck::File) continue;
    // The test is strictly greater, so a file of exactly 262144000 bytes enters. Each oversized
    // PDF gets its own box, and the loop goes on with the next path.
    if (kind == ListKind::UtilityPDF && size > maxPDFFileSize) {
      messageBox(dialogCaption, pdfTooLargeMessage(path), mbIconInformation);
      continue;
    }
    list.push_back(path);
    opened.push_back(path);
    seen.insert(std::move(lower));
    ++added;
  }
  addHistory(opened, "Ochilgan");  // one save for the whole drop
  return added;
}

}  // namespace

bool isSupportedPDF(std::string_view path) {
  auto ext = pathExtension(path);
  return !ext.empty() && foldEqual(ext, ".pdf");
}

bool isSupportedOfficePDF(std::string_view path) {
  return oneOf(pathExtension(path), {".docx", ".pptx", ".xlsx"});
}

bool isSupportedImage(std::string_view path) {
  return oneOf(pathExtension(path),
               {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp", ".tif", ".tiff"});
}

// Decodes and re-encodes each code point, so the result may differ from path in byte length; for
// example, "C:\\A\\Ҳисобот.PDF" becomes "c:\\a\\ҳисобот.pdf".
std::string lowerPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    char32_t cp = decodeUTF8(path, i);
    appendUTF8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
  }
  return out;
}

std::string pdfTooLargeMessage(std::string_view path) {
  return pathBaseName(path) + " juda katta. Bitta PDF uchun 250 MB gacha fayl tanlang.";
}

FileCheck checkFile(std::string_view path, int64_t& size) {
  std::error_code ec;
  auto p = toPath(path);
  auto st = std::filesystem::status(p, ec);
  // An error from status counts as Missing, the same as a path that does not exist.
  if (ec || !std::filesystem::exists(st)) return FileCheck::Missing;
  if (std::filesystem::is_directory(st)) return FileCheck::Folder;
  auto n = std::filesystem::file_size(p, ec);
  // A size that cannot be read is reported as 0, while the check still returns File.
  size = ec ? 0 : static_cast<int64_t>(n);
  return FileCheck::File;
}

void addImageFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  size_t added = addToList(imageFiles, paths, ListKind::Images);
  // Shown only when some given path did not enter and the list is full. Twenty given paths that
  // all enter show no box; one more path sent to a full list shows it again.
  if (added < paths.size() && imageFiles.size() >= maxImageFiles) {
    messageBox(dialogCaption,
               "PNG2PDF xizmati bir vaqtda 20 tagacha faylni qabul qiladi. Dastur birinchi 20 ta "
               "rasmni oldi.",
               mbIconInformation);
  }
  // The status is written only when the list is non-empty, so a call that leaves it empty keeps
  // the earlier status.
  if (!imageFiles.empty()) {
    rememberFolderOf(imageFiles.back());
    setPDFStatus(std::to_string(imageFiles.size()) +
                     " ta rasm tanlandi. Tartib tanlangan ketma-ketlik bo‘yicha "
                     "saqlanadi.",
                 StatusKind::Success);
  }
  // Results belong to the list they were made from: any non-empty addition drops them.
  dropImageResults();
  resetPDFProgress();
  repaintWindow();
}

void addOfficeFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  addToList(officeFiles, paths, ListKind::Office);
  if (!officeFiles.empty()) {
    rememberFolderOf(officeFiles.back());
    std::string n = std::to_string(officeFiles.size());
    setPDFStatus(
        officePDFMode == PDFMode::Combined
            ? n + " ta Office fayli tanlandi. Barchasi bitta umumiy PDFga birlashtiriladi."
            : n + " ta Office fayli tanlandi. Har biri alohida PDFga aylantiriladi.",
        StatusKind::Success);
  }
  dropOfficeResults();
  resetPDFProgress();
  repaintWindow();
}

void addUtilityPDFFiles(std::vector<std::string>& list, const std::vector<std::string>& paths,
                        const std::string& hint) {
  if (paths.empty()) return;
  size_t added = addToList(list, paths, ListKind::UtilityPDF);
  if (!list.empty()) {
    rememberFolderOf(list.back());
    setPDFStatus(std::to_string(list.size()) + " ta PDF tanlandi. " + hint, StatusKind::Success);
  }
  // Unlike the images and Office adds, progress is reset only when something entered, and no
  // finished results are dropped. The status and folder are still rewritten from the list's last
  // entry.
  if (added > 0) resetPDFProgress();
  repaintWindow();
}
