/*
 * Writes the PDF results the tools hold in memory to files the user picks, then reports the
 * outcome in the PDF status line and repaints. saveSingle handles one result through the save
 * dialog. saveSeveral sends the first item through the dialog and writes the rest into that folder
 * under unique branded names. Each public saver picks its held result and its texts. A held result
 * is cleared only after all of its writes succeed, so a closed dialog or a failed write leaves it
 * for the same button to try again.
 */
#include "pdf/savers.h"

#include <filesystem>

#include "core/shared/dialogs.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/window.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/inputs.h"
#include "pdf/merge_model.h"
#include "core/base/strings.h"

namespace {

// Runs only after every write succeeded. When that setting is on, it stores the folder and saves
// the settings at once. When the other setting is on, it opens the shown path, which is the first
// written file, in the explorer.
void afterSave(const std::string& folder, const std::string& shown) {
  if (appSettings.RememberLastFolder) {
    appSettings.LastFolder = folder;
    saveSettings();
  }
  if (appSettings.OpenFolderAfterSave) openInExplorer(shown);
}

// The status texts of a one-result saver. The action labels the write. The other three texts go
// into the PDF status for a failed write, a written file and a closed dialog.
struct SingleTexts {
  const char* action;
  const char* failure;
  const char* success;
  const char* cancel;
};

// A closed dialog is reported with the Success kind because the result is still held. Only a
// written file clears the result and its name, so after a failed write both stay for another
// attempt.
void saveSingle(std::string& result, std::string& name, const std::string& source, const SingleTexts& t) {
  const std::string path = chooseSavePath(name, source);
  if (path.empty()) {
    setPDFStatus(t.cancel, StatusKind::Success);
    repaintWindow();
    return;
  }
  if (auto w = writeUserResult(path, result, t.action); !w) {
    setPDFStatus(t.failure, StatusKind::Error);
    repaintWindow();
    showError("PDF faylni saqlab bo‘lmadi:", w.error());
    return;
  }
  afterSave(pathFolder(path), path);
  result.clear();
  name.clear();
  setPDFStatus(t.success, StatusKind::Success);
  repaintWindow();
}

// The texts of a saver of several results; counts and names are filled in by the functions.
struct MultiTexts {
  const char* action;
  // firstFailed handles the file chosen in the dialog. laterFailed gets the count already written
  // and the base name of the file that could not be written.
  std::function<void(const Error& error)> firstFailed;
  std::function<void(size_t saved, const std::string& failingBase, const Error& error)> laterFailed;
  std::function<std::string(size_t saved)> success;
  std::function<std::string(size_t waiting)> cancel;
};

// Item needs Suggested, Original and Data. The first item's name and source seed the dialog. Any
// failure returns with the whole list kept, including the items already written. For example, if
// the third of three fails, laterFailed gets saved = 2.
template <class Item>
void saveSeveral(std::vector<Item>& list, const MultiTexts& t) {
  if (list.empty()) return;
  const std::string first = chooseSavePath(list[0].Suggested, list[0].Original);
  if (first.empty()) {
    setPDFStatus(t.cancel(list.size()), StatusKind::Success);
    repaintWindow();
    return;
  }
  // This return works because firstFailed returns void, just as this function does.
  if (auto w = writeUserResult(first, list[0].Data, t.action); !w) return t.firstFailed(w.error());
  const std::string folder = pathFolder(first);
  size_t saved = 1;
  for (size_t i = 1; i < list.size(); ++i) {
    // Each later file takes the branded form of its suggested name in the first file's folder.
    // uniquePath gives a free variant when that name is taken; if it fails, the wanted base name
    // is reported.
    const std::string wanted = pathString(toPath(folder) / toPath(brandedDownloadName(list[i].Suggested)));
    auto path = uniquePath(wanted);
    if (!path) return t.laterFailed(saved, pathBaseName(wanted), path.error());
    if (auto w = writeUserResult(*path, list[i].Data, t.action); !w)
      return t.laterFailed(saved, pathBaseName(*path), w.error());
    ++saved;
  }
  afterSave(folder, first);
  list.clear();
  setPDFStatus(t.success(saved), StatusKind::Success);
  repaintWindow();
}

// Images and Office share their failure texts.
MultiTexts separatePDFTexts(const char* action, const char* cancelFormat) {
  // cancelFormat takes one %d, the number of results still waiting. It is captured as a pointer,
  // so it must outlive the returned texts, as the literals passed here do.
  MultiTexts t;
  t.action = action;
  t.firstFailed = [](const Error& error) {
    setPDFStatus("PDF fayllarni saqlashda xatolik yuz berdi.", StatusKind::Error);
    repaintWindow();
    showError("Birinchi PDF faylni saqlab bo‘lmadi:", error);
  };
  t.laterFailed = [](size_t saved, const std::string& base, const Error& error) {
    setPDFStatus(printfText("%d ta PDF saqlandi, lekin %s faylida xatolik yuz berdi.", int(saved), base.c_str()), StatusKind::Error);
    repaintWindow();
    showError("PDF faylni saqlab bo‘lmadi:", error);
  };
  t.success = [](size_t saved) { return printfText("Tayyor! %d ta alohida PDF bitta papkaga saqlandi.", int(saved)); };
  t.cancel = [cancelFormat](size_t waiting) { return printfText(cancelFormat, int(waiting)); };
  return t;
}

}  // namespace

void saveCombinedPDFResult() {
  if (imageCombinedResult.empty()) return;
  // With no image files listed, the dialog is seeded with an "images" path in the user's temp
  // folder.
  const std::string source =
      imageFiles.empty() ? pathString(toPath(userTempDir()) / "images") : imageFiles.front();
  saveSingle(imageCombinedResult, imageCombinedName, source,
             {"Rasm → PDF", "PDF faylni saqlashda xatolik yuz berdi.", "Tayyor! PDF fayl muvaffaqiyatli saqlandi.",
              "PDF tayyor. “PDFni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin."});
}

void saveOfficePDFResult() {
  // The first Office file seeds the dialog, so an empty file list leaves the result unsaved and
  // unreported.
  if (officeCombinedResult.empty() || officeFiles.empty()) return;
  saveSingle(officeCombinedResult, officeCombinedName, officeFiles.front(),
             {"Office → PDF", "PDF faylni saqlashda xatolik yuz berdi.", "Tayyor! Umumiy PDF muvaffaqiyatli saqlandi.",
              "PDF tayyor. “PDFni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin."});
}

void saveMergePDFResult() {
  // The first merge file's path seeds the dialog, so an empty file list leaves the result
  // untouched.
  if (mergeResult.empty() || mergeFiles.empty()) return;
  saveSingle(mergeResult, mergeResultName, mergeFiles.front().Path,
             {"PDF birlashtirish", "Birlashtirilgan PDFni saqlashda xatolik yuz berdi.",
              "Tayyor! PDF sahifalari tanlangan tartibda muvaffaqiyatli saqlandi.",
              "Birlashtirilgan PDF tayyor. “PDFni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin."});
}

void saveImageSeparateResults() {
  saveSeveral(imageSeparateResults,
              separatePDFTexts("Rasm → PDF", "%d ta alohida PDF tayyor. “PDFlarni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin."));
}

void saveOfficeSeparateResults() {
  saveSeveral(officeSeparateResults,
              separatePDFTexts("Office → PDF", "%d ta PDF tayyor. “PDFlarni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin."));
}

void savePDFUtilityResults(std::vector<pdfUtilityResultItem>& list, const std::string& label) {
  // These failure texts only repaint and show the error, and they leave the status line as it was.
  // The label is captured by value into the success text.
  MultiTexts t;
  t.action = "PDF vositalari";
  t.firstFailed = [](const Error& error) {
    repaintWindow();
    showError("Natijani saqlab bo‘lmadi:", error);
  };
  t.laterFailed = [](size_t, const std::string&, const Error& error) {
    repaintWindow();
    showError("Natijani saqlashda xatolik:", error);
  };
  t.success = [label](size_t saved) { return printfText("Tayyor! %s - %d ta fayl saqlandi.", label.c_str(), int(saved)); };
  t.cancel = [](size_t waiting) {
    return printfText("%d ta natija tayyor. Saqlash tugmasi orqali keyinroq saqlashingiz mumkin.", int(waiting));
  };
  saveSeveral(list, t);
}
