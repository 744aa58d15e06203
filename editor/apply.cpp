#include "editor/apply.h"

#include <mutex>

#include "core/base/path.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "editor/sejda.h"
#include "editor/model.h"
#include "pdf/jobs.h"

void startPDFEditorApply() {
  {
    std::lock_guard lock(workMu);
    if (workState) return;
  }
  if (converting || pdfBusy) return;
  if (editorPath.empty()) {
    setPDFStatus("Avval tahrirlash uchun PDF faylini tanlang.", StatusKind::Error);
    repaintWindow();
    return;
  }
  if (editorOps.empty()) {
    setPDFStatus("Hali hech qanday tahrir qo‘shilmagan.", StatusKind::Error);
    repaintWindow();
    return;
  }
  editorResult.clear();
  if (!startWork("PDF: " + std::string(codeOf(pdfTool)), jobInputs())) return;
  // A click still waiting for a page analysis would open the edit prompt after the job has
  // taken the edit list (as late as its save dialog): it is dropped.
  editorPendingClickX = editorPendingClickY = 0;
  editorOpenAfterAnalysis = false;
  pdfBusy = true;
  pdfProgress = 8;
  pdfStep = 1;
  setPDFStatus("PDF Sejda editoriga yuborilmoqda...", StatusKind::Working);
  spinnerFrame = 0;
  setWindowTimer(timerPDFSpinner, spinnerPeriodMs);
  repaintWindow();
  auto failed = [](const Error& e) {
    {
      std::lock_guard lock(workerMu);
      workerMessage = "PDF tahrirlash bajarilmadi:\n\n" + e.message();
    }
    postWindowMessage(msgPDFFailed);
  };
  auto body = [path = editorPath, ops = editorOps, failed] {
    auto r = runSejdaPDFEdit(path, ops);
    if (!r) return failed(r.error());
    {
      std::lock_guard lock(workerMu);
      workerResult = std::string(r->data.data(), r->data.size());
      workerResultName = r->name;
    }
    postWindowMessage(msgPDFDone);
  };
  runWork(std::move(body), failed);
}

void editorApplyDone(std::string data, std::string name) {
  editorResult = std::move(data);
  editorResultName = std::move(name);
  saveEditorPDFResult();
}

void saveEditorPDFResult() {
  if (editorResult.empty()) return;
  const std::string name = editorResultName.empty() ? sejdaEditedName(editorPath) : editorResultName;
  const std::string path = chooseSavePath(name, editorPath);
  if (path.empty()) {
    pdfStatus = "Tahrirlangan PDF tayyor. Keyinroq saqlashingiz mumkin.";
    repaintWindow();
    return;
  }
  if (auto w = writeUserResult(path, editorResult, "PDF tahrirlangan"); !w) {
    setPDFStatus("Tahrirlangan PDFni saqlab bo‘lmadi.", StatusKind::Error);
    repaintWindow();
    messageBox(dialogCaption, "PDFni saqlab bo‘lmadi:\n" + w.error().message(), mbIconError);
    return;
  }
  if (appSettings.RememberLastFolder) {
    appSettings.LastFolder = pathFolder(path);
    saveSettings();
  }
  setPDFStatus("Tayyor! Tahrirlangan PDF saqlandi.", StatusKind::Success);
  repaintWindow();
  if (appSettings.OpenFolderAfterSave) openInExplorer(path);
}

std::vector<std::string> editorJobInputs() {
  if (editorPath.empty()) return {};
  return {editorPath};
}
