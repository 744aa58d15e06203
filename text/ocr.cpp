#include "text/ocr.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/base/path.h"
#include "core/base/protect.h"
#include "core/base/strings.h"
#include "core/base/uitask.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/history.h"
#include "core/shared/job.h"
#include "core/shared/results.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"
#include "text/clipboard.h"
#include "text/ocr_job.h"
#include "text/services.h"
#include "text/stores.h"
#include "text/workspace.h"

std::vector<std::string> ocrFiles;
std::string ocrText;
std::string ocrStatus;
int ocrProgress = 0;

OCRHooks& ocrHooks() {
  static OCRHooks h;
  return h;
}

namespace {

void setOutput(std::string_view text) {
  if (ocrHooks().setOutput) ocrHooks().setOutput(text);
}

// The end of the job, after the frame's: the loop's outcome, also after a stop, or the failure
// that ended it (the first session, or the body itself).
void ended(const OCRJobOutcome& out, const JobEnd& e) {
  if (!e.ok) {
    ocrStatus = e.message;
    repaintWindow();
    return;
  }
  ocrProgress = 100;
  ocrText = ocrFinalText(out.Blocks);
  setOutput(ocrText);
  ocrStatus = ocrFinishStatus(out.Blocks.size(), out.Files, out.Failed, out.LastFailure, e.cancelled);
  repaintWindow();
}

}  // namespace

std::string ocrShownStatus() {
  if (!ocrBusy && ocrText.empty() && !ocrConfigured()) return std::string(notConfiguredSentence);
  return ocrStatus;
}

void selectOCR(const std::vector<std::string>& paths) {
  if (ocrBusy || paths.empty()) return;
  ocrFiles.clear();
  for (const auto& p : paths) {
    if (lowerExtension(p) != ".pdf") continue;
    ocrFiles.push_back(p);
  }
  addHistory(ocrFiles, "OCR uchun ochildi");  // one save for the whole drop
  ocrText.clear();
  ocrProgress = 0;
  setOutput("");
  ocrStatus = std::to_string(ocrFiles.size()) + " ta PDF tanlandi.";
  repaintWindow();
}

void openOCRFiles() {
  if (ocrBusy) return;
  selectOCR(choosePDFFilesMulti());
}

void clearOCR() {
  if (ocrBusy) return;
  ocrFiles.clear();
  ocrText.clear();
  ocrStatus = "PDF faylini tanlang.";
  ocrProgress = 0;
  setOutput("");
}

void startOCR() {
  if (!jobIdle(JobKind::OCR) || ocrFiles.empty()) return;
  // Filled by the loop's last report, read by the end given here.
  auto outcome = std::make_shared<OCRJobOutcome>();
  const auto started = [] {
    ocrProgress = 5;
    ocrText.clear();
    setOutput("");
    ocrStatus = "Matn olishga tayyorlanmoqda...";
  };
  if (!startJob({.kind = JobKind::OCR,
                 .title = std::string(ocrWorkTitle),
                 .inputs = ocrFiles,
                 .started = started,
                 .ended = [outcome](const JobEnd& e) { ended(*outcome, e); }}))
    return;
  std::stop_token ctx = workContext();
  ServiceClient client = newServices(enhancedSettings.SpellToken);
  std::string refresh = enhancedSettings.OCRRefresh;

  OCRJobEvents ev;
  ev.Post = [](std::function<void()> f) { postUITask(std::move(f)); };
  ev.Now = [] { return std::chrono::steady_clock::now(); };
  ev.Checkpoint = [] { return workCheckpoint(); };
  ev.RefreshToken = saveOCRRefresh;
  ev.Progress = [](int percent, const std::string& status) {
    ocrProgress = percent;
    ocrStatus = status;
    repaintWindow();
  };
  ev.SessionFailed = [](const Error& err) { endJob(JobKind::OCR, false, friendlyServiceError(err)); };
  // A normal end aborts nothing: thumbnail requests made under the job go on.
  ev.Finished = [outcome](const OCRJobOutcome& out) {
    *outcome = out;
    endJob(JobKind::OCR, true);
  };
  runWork(
      [client = std::move(client), ctx, refresh = std::move(refresh), files = ocrFiles, ev = std::move(ev)]() mutable {
        runOCRJob(std::move(client), ctx, std::move(refresh), std::move(files), ev);
      },
      // The body ended by an exception: the job fails with the error's own wording.
      [](const Error& err) { postUITask([err] { endJob(JobKind::OCR, false, err.message()); }); });
}

void saveOCR() {
  if (ocrBusy || ocrText.empty()) return;
  std::string path = chooseSavePath("OCR_natija.txt", "");
  if (path.empty()) return;
  // Notepad and friends want CR LF; the service's own lines come with LF alone.
  showError(writeUserResult(path, windowLineEnds(ocrText), "PDF OCR"));
}

void copyOCR() {
  if (ocrText.empty()) return;
  showError(writeClipboard(ocrText));
}

size_t ocrInputLimit(std::string_view text) {
  return std::max(size_t(textControlLimit), toUTF16(windowLineEnds(text)).size());
}

void sendOCRToText() {
  if (ocrBusy || ocrText.empty()) return;
  currentPage = Page::Text;
  textMode = "translate";
  // The input holds less than the result box; a longer text is never cut on the way.
  if (ocrHooks().fitTextInput) ocrHooks().fitTextInput(ocrInputLimit(ocrText));
  if (textHooks().setInput) textHooks().setInput(ocrText);
  scheduleText();
  repaintWindow();
}

void saveOCRRefresh(const std::string& token) {
  enhancedSettings.OCRRefresh = token;
  showError(saveEnhanced());
}

void loadEnhanced() {
  EnhancedSettings defaults;
  defaults.SpellToken = defaultSpellToken();
  enhancedSettings = readEnhanced(enhancedPath(servicesFileName), defaults, protectSettings);
}

Status saveEnhanced() { return writeEnhanced(enhancedPath(servicesFileName), enhancedSettings, protectSettings); }
