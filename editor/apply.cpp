/*
 * Runs the open PDF and its edit list through a Sejda edit as a background job, then keeps the
 * edited bytes and offers to save them. startPDFEditorApply refuses while a PDF job is running, or
 * when no file or no edit is present, and otherwise starts the job with copies of the path and
 * edit list. applyEnded runs when the job ends: it stores the bytes and name in editorResult and
 * editorResultName and calls saveEditorPDFResult. If the save dialog is dismissed the result stays
 * in editorResult, so saveEditorPDFResult can be called again later.
 */
#include "editor/apply.h"

#include "core/base/path.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/job.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"
#include "editor/sejda.h"
#include "editor/model.h"

namespace {

// The end of the apply, after the frame's: the edited PDF is kept and the saver opened, or the
// failure shown; the edit list stays either way.
void applyEnded(const JobEnd& e) {
  // A cancelled job shows nothing and keeps whatever the status already says.
  if (e.cancelled) return;
  if (!e.ok) {
    setPDFStatus(failureStatus("PDF tahrirlash vaqtida xatolik yuz berdi.", e.cause), StatusKind::Error);
    repaintWindow();
    return;
  }
  pdfStatus = "Tahrirlangan PDF tayyor. Saqlash oynasi ochildi.";
  repaintWindow();
  // The result is kept before the dialog opens, so if the dialog is dismissed the bytes stay for a
  // later save; the saved flag stays false until they are written.
  editorResult = e.result;
  editorResultName = e.resultName;
  editorResultSaved = false;
  saveEditorPDFResult();
}

// The same heading goes before the job body's errors and is also passed to runJob.
constexpr const char* applyFailureHeading = "PDF tahrirlash bajarilmadi:\n\n";

}  // namespace

void startPDFEditorApply() {
  if (!jobIdle(JobKind::PDF)) return;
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
  // Cleared before the job starts, so a failed or refused run leaves nothing from an earlier apply
  // to save.
  editorResult.clear();
  // A click still waiting for a page analysis would open the edit prompt after the job has
  // taken the edit list (as late as its save dialog): it is dropped.
  const auto dropPendingClick = [] {
    editorPendingClickX = editorPendingClickY = 0;
    editorOpenAfterAnalysis = false;
  };
  // If startJob declines, the function returns without running the body.
  if (!startJob({.kind = JobKind::PDF,
                 .title = "PDF: " + std::string(codeOf(pdfTool)),
                 .inputs = editorJobInputs(),
                 .percent = 8,
                 .status = "PDF Sejda editoriga yuborilmoqda...",
                 .started = dropPendingClick,
                 .ended = applyEnded}))
    return;
  // The path and edit list are copied when the job starts, so later changes to editorPath or
  // editorOps do not reach the running edit.
  auto body = [path = editorPath, ops = editorOps]() -> Result<JobResult> {
    auto r = runSejdaPDFEdit(path, ops);
    if (!r) return fail(headedError(applyFailureHeading, "", r.error()));
    return JobResult{std::string(r->data.data(), r->data.size()), r->name};
  };
  runJob(JobKind::PDF, std::move(body), applyFailureHeading);
}

void saveEditorPDFResult() {
  if (editorResult.empty()) return;
  // A result with no name of its own is offered under the name sejdaEditedName gives for the open
  // file.
  const std::string name = editorResultName.empty() ? sejdaEditedName(editorPath) : editorResultName;
  const std::string path = chooseSavePath(name, editorPath);
  // An empty path means the dialog was dismissed: the result stays in memory and only the status
  // changes.
  if (path.empty()) {
    pdfStatus = "Tahrirlangan PDF tayyor. Keyinroq saqlashingiz mumkin.";
    repaintWindow();
    return;
  }
  if (auto w = writeUserResult(path, editorResult, "PDF tahrirlangan"); !w) {
    setPDFStatus("Tahrirlangan PDFni saqlab bo‘lmadi.", StatusKind::Error);
    repaintWindow();
    showError("PDFni saqlab bo‘lmadi:", w.error());
    return;
  }
  if (appSettings.RememberLastFolder) {
    appSettings.LastFolder = pathFolder(path);
    saveSettings();
  }
  editorResultSaved = true;
  setPDFStatus("Tayyor! Tahrirlangan PDF saqlandi.", StatusKind::Success);
  repaintWindow();
  if (appSettings.OpenFolderAfterSave) openInExplorer(path);
}

// The open PDF is the job's only input; with no file open there are none.
std::vector<std::string> editorJobInputs() {
  if (editorPath.empty()) return {};
  return {editorPath};
}
