/*
 * Holds the merge tool's state in globals and edits it in answer to UI actions. Adding opens each
 * path and estimates its page count. It gives the file the next key above the largest in use and
 * inserts one page entry per page as a single block. Moves, drags and deletes act on mergePages in
 * the pages view and on mergeFiles in the files view, as mergeView decides. Those that change
 * something end in finishChange, which regroups pages after a files-view reorder, drops the
 * unsaved result, sets the status and repaints. Pages point back at their file by key, so the two
 * lists stay tied through the key, not by index.
 */
#include "pdf/merge_model.h"

#include <algorithm>
#include <cstdint>

#include "core/base/path.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/history.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/inputs.h"
#include "pdf/pagecount.h"
#include "pdf/previews.h"

std::vector<mergePDFFile> mergeFiles;
std::vector<mergePDFPage> mergePages;
std::string mergeView = "pages";
int mergeSelectedPage = -1;
int mergeSelectedFile = -1;
int mergeDragFrom = -1;
std::string mergeResult;
std::string mergeResultName;

namespace {

bool pagesView() { return mergeView == "pages"; }

template <class T>
bool validIndex(const std::vector<T>& v, int i) {
  // The cast comes after the sign check, so -1 (no selection) never becomes a huge unsigned index.
  return i >= 0 && static_cast<size_t>(i) < v.size();
}

template <class T>
void moveItem(std::vector<T>& v, int from, int to) {
  // Removing first and then inserting makes `to` an index into the list without the item: moving
  // index 1 to 3 in A B C D gives A C D B.
  T item = std::move(v[from]);
  v.erase(v.begin() + from);
  v.insert(v.begin() + to, std::move(item));
}

// The end of every change made in the current view. A reordering in the files view regroups
// the pages; deleting a file leaves the other pages in their order.
void finishChange(const std::string& status, bool reordered) {
  // Pages-view moves also pass reordered; the view check keeps them from regrouping the page order
  // just set by hand.
  if (reordered && !pagesView()) rebuildMergePagesByFileOrder();
  mergeResult.clear();
  mergeResultName.clear();
  setPDFStatus(status, StatusKind::Normal);
  repaintWindow();
}

template <class T>
bool moveBy(std::vector<T>& v, int& selected, int step) {
  // Both ends must be valid: step -1 at index 0, or +1 at the last index, returns false, so the
  // caller writes no status and does not repaint.
  if (!validIndex(v, selected) || !validIndex(v, selected + step)) return false;
  std::swap(v[selected], v[selected + step]);
  selected += step;
  return true;
}

template <class T>
bool moveToEdge(std::vector<T>& v, int& selected, bool toStart) {
  if (!validIndex(v, selected)) return false;
  // An item already at that edge is moved onto its own place and still counts as moved, so the
  // status is written and the result dropped.
  int to = toStart ? 0 : static_cast<int>(v.size()) - 1;
  moveItem(v, selected, to);
  selected = to;
  return true;
}

template <class T>
bool dragTo(std::vector<T>& v, int& selected, int target) {
  // Starts from mergeDragFrom, not from the selection, which is only overwritten afterwards.
  int from = mergeDragFrom;
  if (!validIndex(v, from) || !validIndex(v, target) || target == from) return false;
  // A forward drop lands just before target once the removal shifts it: from 0 onto 2 in A B C D
  // gives index 1, B A C D. Dropping onto the next card (target == from + 1) gives to == from, no
  // visible change, yet it still counts as a move.
  int to = target > from ? target - 1 : target;
  moveItem(v, from, to);
  selected = to;
  // The drag origin follows the item, so later drops in the same drag start from where it now
  // lies.
  mergeDragFrom = to;
  return true;
}

int clampToLast(int index, size_t size) {
  // -1 for an empty list; an index of -1 stays -1 through the min.
  if (size == 0) return -1;
  return std::min(index, static_cast<int>(size) - 1);
}

std::string countsStatus(const char* middle, const char* tail) {
  return std::to_string(mergeFiles.size()) + middle + std::to_string(mergePages.size()) + tail;
}

}  // namespace

void addMergePDFFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  size_t at = mergePages.size();
  // Only the pages view inserts after the selected page; in the files view, or with no valid page
  // selected, the block goes to the end.
  if (pagesView() && validIndex(mergePages, mergeSelectedPage)) at = mergeSelectedPage + 1;
  int64_t key = 0;
  // New keys continue from the largest key in use, starting at 1 for an empty list, so a key freed
  // by deleting the newest file is handed out again.
  for (const auto& f : mergeFiles) key = std::max(key, f.Key);

  size_t firstNewFile = mergeFiles.size();
  std::vector<mergePDFPage> block;
  std::vector<std::string> opened;
  for (const auto& path : paths) {
    int64_t size = 0;
    // Unsupported names and paths that are not regular files are skipped without any message.
    if (!isSupportedPDF(path) || checkFile(path, size) != FileCheck::File) continue;
    if (size > maxPDFFileSize) {
      messageBox(dialogCaption, pdfTooLargeMessage(path), mbIconInformation);
      continue;
    }
    auto pages = estimatePDFPageCount(path);
    if (!pages) {
      showError(pathBaseName(path) + " faylini o‘qib bo‘lmadi:", pages.error());
      continue;
    }
    mergePDFFile file{path, pathBaseName(path), ++key, *pages};
    mergeFiles.push_back(file);
    opened.push_back(path);
    // The preview count is clamped so it fits in an int.
    queuePDFPreview(path, file.PageCount > INT32_MAX ? INT32_MAX : int(file.PageCount));
    // One entry per page number from 1 to PageCount. The estimate is at least 1, so each accepted
    // file adds to block.
    for (int64_t p = 1; p <= file.PageCount; ++p) {
      block.push_back({file.Key, file.Path, file.Name, p});
    }
  }

  addHistory(opened, "Ochilgan");  // one save for the whole drop
  // With nothing accepted, the status, progress, result and remembered folder stay as they were,
  // and only the repaint below runs.
  if (!block.empty()) {
    at = std::min(at, mergePages.size());
    mergePages.insert(mergePages.begin() + at, block.begin(), block.end());
    // Selects the first inserted page and the first new file, whatever the view.
    mergeSelectedPage = static_cast<int>(at);
    mergeSelectedFile = static_cast<int>(firstNewFile);
    mergeResult.clear();
    mergeResultName.clear();
    resetPDFProgress();
    setPDFStatus(countsStatus(" ta PDF, jami ", " ta sahifa. Sahifalarni kerakli tartibga joylashtiring."),
                 StatusKind::Success);
    // Remembers the folder of the last path given, even when that path itself was skipped.
    rememberFolderOf(paths.back());
  }
  repaintWindow();
}

void clearMergePDFs() {
  mergeFiles.clear();
  mergePages.clear();
  mergeResult.clear();
  mergeResultName.clear();
  mergeSelectedPage = -1;
  mergeSelectedFile = -1;
  resetPDFProgress();
  setPDFStatus("Birlashtirish uchun kamida bitta PDF faylini tanlang.", StatusKind::Normal);
  repaintWindow();
}

void moveMergeSelection(int step) {
  bool moved = pagesView() ? moveBy(mergePages, mergeSelectedPage, step)
                           : moveBy(mergeFiles, mergeSelectedFile, step);
  if (moved) {
    finishChange("Tartib o‘zgartirildi. Tayyor bo‘lgach “Birlashtirish” tugmasini bosing.", true);
  }
}

void moveMergeToEdge(bool toStart) {
  bool moved = pagesView() ? moveToEdge(mergePages, mergeSelectedPage, toStart)
                           : moveToEdge(mergeFiles, mergeSelectedFile, toStart);
  if (moved) finishChange("Tartib o‘zgartirildi.", true);
}

void dragMergeSelectionTo(int target) {
  bool moved = pagesView() ? dragTo(mergePages, mergeSelectedPage, target)
                           : dragTo(mergeFiles, mergeSelectedFile, target);
  if (moved) finishChange("Tartib sudrab ko‘chirish orqali yangilandi.", true);
}

void deleteMergeSelection() {
  if (pagesView()) {
    if (!validIndex(mergePages, mergeSelectedPage)) return;
    mergePages.erase(mergePages.begin() + mergeSelectedPage);
    // The page that followed stays selected, so repeated deletes remove consecutive pages.
    mergeSelectedPage = clampToLast(mergeSelectedPage, mergePages.size());
  } else {
    if (!validIndex(mergeFiles, mergeSelectedFile)) return;
    // The key is read before erasing, because the file's pages are found by key, not by index.
    int64_t key = mergeFiles[mergeSelectedFile].Key;
    mergeFiles.erase(mergeFiles.begin() + mergeSelectedFile);
    // Removes every page of that file wherever it sits; the remaining pages keep their order.
    std::erase_if(mergePages, [key](const mergePDFPage& p) { return p.FileKey == key; });
    mergeSelectedFile = clampToLast(mergeSelectedFile, mergeFiles.size());
    // The page selection keeps its index, clamped to the shorter list, so it may land on another
    // file's page.
    mergeSelectedPage = clampToLast(mergeSelectedPage, mergePages.size());
  }
  finishChange(countsStatus(" ta PDF, ", " ta sahifa qoldi."), false);
}

void rebuildMergePagesByFileOrder() {
  // Each file takes its pages in their present order, so orders set in the pages view within one
  // file survive: with files B, A and pages A2 B1 A1 the result is B1 A2 A1.
  std::vector<mergePDFPage> old = mergePages;
  std::vector<mergePDFPage> grouped;
  grouped.reserve(old.size());
  for (const auto& f : mergeFiles) {
    for (const auto& p : old) {
      if (p.FileKey == f.Key) grouped.push_back(p);
    }
  }
  mergePages = std::move(grouped);
}
