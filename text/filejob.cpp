/*
 * Keeps the home page's chosen document and its waiting result in the header's globals, and takes
 * one conversion from choice to saved file. validateAndSetFile and startConversion both check type
 * or existence and size before changing anything. startConversion then copies the direction and
 * engine settings into a Snapshot for runJob, so the worker reads only that copy. conversionEnded
 * stores the job's bytes in readyResult and calls saveReadyResult at once, which forgets the
 * result only after a good write. Every status change goes through setJobStatus, which also clears
 * refusedFile.
 */
#include "text/filejob.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "core/shared/dialogs.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/window.h"
#include "core/shared/history.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"
#include "core/shared/job.h"
#include "text/translate.h"
#include "text/docservice.h"
#include "text/filejob_progress.h"

namespace {

// Clears refusedFile first, so a status set here speaks of selectedFile; a refusal must set
// refusedFile after calling this.
void setJobStatus(std::string text, StatusKind kind) {
  refusedFile.clear();
  homeStatus = std::move(text);
  homeStatusKind = kind;
  repaintWindow();
}

// Called whenever a new file, direction or job makes the waiting result stale, and after a
// successful save.
void forgetResult() {
  readyResult.clear();
  readyResultName.clear();
  resultReady = false;
}

Result<uint64_t> sourceFileSize(const std::string& path) {
  std::error_code ec;
  auto p = toPath(path);
  // A filesystem error message wins; otherwise whether the path exists tells a non-regular entry,
  // such as a folder, from a missing one.
  if (!std::filesystem::is_regular_file(p, ec)) {
    if (ec) return fail(ec.message());
    return fail(std::filesystem::exists(p, ec) ? "bu oddiy fayl emas" : "fayl topilmadi");
  }
  uint64_t n = std::filesystem::file_size(p, ec);
  if (ec) return fail(ec.message());
  return n;
}

// Copies of the job's inputs, taken on the UI thread and moved into the worker, so the worker body
// touches no shared settings.
struct Snapshot {
  std::string path;
  Direction direction;
  bool smart{true};
  bool protectLinks{true};
  bool protectCaps{true};
  std::vector<Exception> rules;
};

constexpr const char* convertFailureHeading = "O‘girish bajarilmadi:\n\n";

Result<JobResult> convertSnapshot(Snapshot s) {
  auto bytes = runTranslation(s.path, s.direction, s.smart, s.protectLinks, s.protectCaps, s.rules);
  // An empty file converts to nothing, and nothing cannot be saved: say so instead of "ready".
  if (bytes && bytes->empty()) bytes = std::unexpected(Error{"o‘girilgan fayl bo‘sh: faylda matn yo‘q"});
  if (!bytes) return fail(headedError(convertFailureHeading, "", bytes.error()));
  // The offered name is derived from the source path and the direction.
  return JobResult{std::move(*bytes), suggestedOutputName(s.path, s.direction)};
}

// The end of the conversion, after the frame's: the result is kept and saved, or the failure
// shown in the status line.
void conversionEnded(const JobEnd& e) {
  // A cancelled job changes neither the status line nor any stored result.
  if (e.cancelled) return;
  if (!e.ok) return setJobStatus(failureStatus("Tarjima vaqtida xatolik yuz berdi.", e.cause), StatusKind::Error);
  readyResult = e.result;
  readyResultName = e.resultName;
  resultReady = !readyResult.empty();
  setJobStatus("Tarjima tayyor. Natijani saqlash mumkin.", StatusKind::Success);
  // Saving starts at once: with AutoSave it writes without asking, otherwise the save dialog
  // opens.
  saveReadyResult();
}

// Writes the result; a write that fails leaves no partial file where there was none before.
Status writeResult(const std::string& target) {
  std::error_code ec;
  // Checked before writing, so only a target that did not exist is removed after a failed write; a
  // file already there is left in place.
  const bool existed = std::filesystem::exists(toPath(target), ec);
  auto ok = writeUserResult(target, readyResult, "Transliteratsiya");
  if (!ok && !existed) std::filesystem::remove(toPath(target), ec);
  return ok;
}

}  // namespace

bool acceptedDocumentExtension(std::string_view e) {
  return e == ".docx" || e == ".xlsx" || e == ".pptx" || e == ".txt";
}

bool validateAndSetFile(const std::string& path) {
  // An empty path is refused with no status change.
  if (path.empty()) return false;
  // A refused file leaves the chosen one as it is; the status line names the refused one.
  auto refuse = [&path](std::string text) {
    setJobStatus(std::move(text), StatusKind::Error);
    // Set after setJobStatus, which would otherwise clear it.
    refusedFile = path;
  };
  if (!acceptedDocumentExtension(lowerExtension(path))) {
    refuse("Bu fayl turi hozircha qo‘llab-quvvatlanmaydi.");
    messageBox(dialogCaption, "DOCX, XLSX, PPTX yoki TXT faylini tanlang.", mbIconInformation);
    return false;
  }
  auto size = sourceFileSize(path);
  if (!size) {
    refuse("Faylni o‘qib bo‘lmadi.");
    return false;
  }
  // The limit is 50 × 1,048,576 = 52,428,800 bytes; a file of exactly that size passes.
  if (*size > documentSizeLimit) {
    refuse("Fayl hajmi 50 MB dan katta.");
    messageBox(dialogCaption, "Fayl hajmi 50 MB dan katta. Kichikroq fayl tanlang.", mbIconInformation);
    return false;
  }
  selectedFile = path;
  addHistory(path, "Ochilgan");
  rememberFolderOf(path);
  forgetResult();
  textProgress = 0;
  textStep = 0;
  setJobStatus("Fayl tayyor. Endi “Tarjima qilish” tugmasini bosing.", StatusKind::Success);
  return true;
}

void clearSelectedFile() {
  selectedFile.clear();
  forgetResult();
  textProgress = 0;
  textStep = 0;
  setJobStatus("Faylni tanlang yoki oynaga sudrab tashlang.", StatusKind::Normal);
}

void setHomeDirection(Direction dir) {
  direction = dir;
  forgetResult();
  setJobStatus(dir == Direction::CyrToLat ? "Yo‘nalish tanlandi: Kirillchadan Lotinchaga."
                              : "Yo‘nalish tanlandi: Lotinchadan Kirillchaga.",
            StatusKind::Normal);
}

void startConversion() {
  // While a text job is running, this does nothing.
  if (!jobIdle(JobKind::Text)) return;
  if (trimSpace(selectedFile).empty()) {
    setJobStatus("Avval tarjima qilinadigan faylni tanlang.", StatusKind::Error);
    return;
  }
  // Checked again because the file may have changed or gone since it was chosen.
  auto size = sourceFileSize(selectedFile);
  if (!size) {
    setJobStatus("Tanlangan faylni o‘qib bo‘lmadi.", StatusKind::Error);
    showError("Faylni o‘qib bo‘lmadi:", size.error());
    return;
  }
  if (*size > documentSizeLimit) {
    setJobStatus("Fayl hajmi 50 MB dan katta.", StatusKind::Error);
    return;
  }
  // Dropped before the job starts, so an earlier result cannot be saved while this one runs.
  forgetResult();
  if (!startJob({.kind = JobKind::Text,
                 .title = "Transliteratsiya",
                 .inputs = {selectedFile},
                 .percent = 12,
                 .status = "Fayl tayyorlanmoqda...",
                 .ended = conversionEnded}))
    return;

  // Taken only once startJob has succeeded; the lambda owns the snapshot from then on.
  SmartSnapshot engine = smartSnapshot();
  Snapshot s{selectedFile, direction, engine.Smart, engine.Options.ProtectLinks, engine.Options.ProtectCaps,
             std::move(engine.Options.Rules)};
  runJob(JobKind::Text, [s = std::move(s)]() mutable { return convertSnapshot(std::move(s)); }, convertFailureHeading);
}

void saveReadyResult() {
  // After a successful save the result is already forgotten, so a second save request returns
  // here.
  if (readyResult.empty()) return;
  std::string target;
  if (appSettings.AutoSave) {
    std::string name = brandedDownloadName(readyResultName);
    // The file goes into the source file's folder, under a path made unique by uniquePath.
    auto unique = uniquePath(pathString(toPath(pathFolder(selectedFile)) / toPath(name)));
    if (!unique) {
      setJobStatus("Tayyor faylni saqlashda xatolik yuz berdi.", StatusKind::Error);
      showError("Faylni saqlab bo‘lmadi:", unique.error());
      return;
    }
    target = *unique;
  } else {
    target = chooseSavePath(readyResultName, selectedFile);
    // A cancelled dialog keeps the result waiting for a later save.
    if (target.empty()) {
      setJobStatus("Tarjima tayyor. “Natijani saqlash” tugmasi orqali saqlashingiz mumkin.", StatusKind::Success);
      return;
    }
  }
  // A failed write keeps the result, so saving can be tried again.
  if (auto ok = writeResult(target); !ok) {
    setJobStatus("Tayyor faylni saqlashda xatolik yuz berdi.", StatusKind::Error);
    showError("Faylni saqlab bo‘lmadi:", ok.error());
    return;
  }
  rememberFolderOf(target);
  if (appSettings.OpenFolderAfterSave) openInExplorer(target);
  // Forgotten only after the write succeeded.
  forgetResult();
  setJobStatus("Tayyor! Fayl muvaffaqiyatli saqlandi.", StatusKind::Success);
}
