/*
 * Runs the window's single long job through the work controller and drives the page of its kind.
 * startJob registers the work, keeps the end callback keyed by that work's stop token, and marks
 * the page busy with a spinner. runJob's body hands its data or error to the shared worker slots
 * under workerMu, then posts the page's done or failed message. handleJobMessage turns that
 * message into endJob on the UI thread. endJob unregisters the work, takes the hand-off, writes
 * the page's final state, runs the kept callback, and shows a box for a Text or PDF failure.
 */
#include "core/shared/job.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <stop_token>

#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"

namespace {

// The state of the page a job drives; OCR has only its busy flag.
struct Panel {
  // A reference, so writes through a returned Panel land in the shared global flag.
  bool& busy;
  uintptr_t spinner;
  // These four pointers are null for OCR, and callers test step alone to tell the page kinds
  // apart.
  std::atomic<int>* step;
  std::atomic<int>* progress;
  std::string* status;
  StatusKind* statusKind;
  uint32_t progressMessage, doneMessage, failedMessage;
  bool errorBox;  // a failure's text in an error box
};

Panel panel(JobKind kind) {
  switch (kind) {
    case JobKind::Text:
      return {converting, timerTextSpinner, &textStep, &textProgress, &homeStatus, &homeStatusKind,
              msgTextProgress, msgTextDone, msgTextFailed, true};
    case JobKind::PDF:
      return {pdfBusy, timerPDFSpinner, &pdfStep, &pdfProgress, &pdfStatus, &pdfStatusKind,
              msgPDFProgress, msgPDFDone, msgPDFFailed, true};
    case JobKind::OCR: break;
  }
  // OCR gets no spinner, no messages and no error box. Its zero message ids are never matched,
  // because handleJobMessage loops over Text and PDF only.
  return {ocrBusy, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, false};
}

// The job this frame started, known by its token, so that a job registered some other way
// never runs a stale callback.
struct Started {
  std::stop_token token;
  std::function<void(const JobEnd&)> ended;
};
// Set by startJob and cleared by endJob. Work registered straight through startWork carries a
// different token, so endJob never gives it this callback.
std::optional<Started> current;

void post(JobKind kind, bool ok) {
  const Panel p = panel(kind);
  postWindowMessage(ok ? p.doneMessage : p.failedMessage);
}

void failed(JobKind kind, Error e) {
  {
    std::lock_guard lock(workerMu);
    workerMessage = e.message();
    // The failure is in place before post sends the failed message, so handleJobMessage reads this
    // job's error when that message arrives.
    workerFailure = std::move(e);
  }
  post(kind, false);
}

// A cancelled conversion or PDF job: both pages say so, whichever ran.
void showCancelled() {
  converting = false;
  pdfBusy = false;
  killWindowTimer(timerTextSpinner);
  killWindowTimer(timerPDFSpinner);
  homeStatus = pdfStatus = jobCancelledStatus;
  homeStatusKind = pdfStatusKind = StatusKind::Info;
}

}  // namespace

bool jobIdle(JobKind kind) {
  if (kind == JobKind::OCR) return !ocrBusy;
  {
    std::lock_guard lock(workMu);
    // Any registered work, of any kind, blocks Text and PDF. OCR checks only its own flag and
    // leaves startWork to refuse it when other work is registered.
    if (workState) return false;
  }
  return !converting && !pdfBusy;
}

bool startJob(JobStart s) {
  // A PDF job keeps the tool it was started for: endJob puts it back.
  if (!startWork(s.title, s.inputs, s.kind == JobKind::PDF ? std::string(codeOf(pdfTool)) : std::string()))
    return false;
  // The token is read right after a successful startWork, so it identifies this registration.
  current = Started{workContext(), std::move(s.ended)};
  const Panel p = panel(s.kind);
  p.busy = true;
  if (p.step) {
    *p.step = 1;
    *p.progress = s.percent;
    *p.status = std::move(s.status);
    *p.statusKind = StatusKind::Working;
    // The spinner animation restarts from frame 0 on each start.
    spinnerFrame = 0;
    setWindowTimer(p.spinner, spinnerPeriodMs);
  }
  if (s.started) s.started();
  repaintWindow();
  return true;
}

void runJob(JobKind kind, std::function<Result<JobResult>()> body, std::string thrownHeading) {
  runWork(
      [kind, body = std::move(body)] {
        auto r = body();
        if (!r) return failed(kind, std::move(r.error()));
        {
          std::lock_guard lock(workerMu);
          workerResult = std::move(r->data);
          workerResultName = std::move(r->name);
        }
        post(kind, true);
      },
      [kind, thrownHeading = std::move(thrownHeading)](const Error& e) {
        {
          std::lock_guard lock(workerMu);  // nothing half handed over outlives the job
          workerResult.clear();
          workerResultName.clear();
        }
        failed(kind, headedError(thrownHeading, "", e));
      });
}

void reportJobProgress(JobKind kind, const std::string& message, int step, int percent) {
  const Panel p = panel(kind);
  // OCR has no step, so it returns before writing workerMessage or posting anything.
  if (!p.step) return;
  {
    std::lock_guard lock(workerMu);
    workerMessage = message;
    *p.step = step;
    *p.progress = percent;
  }
  postWindowMessage(p.progressMessage);
}

void endJob(JobKind kind, bool ok, Error failure) {
  std::optional<std::string> mode;
  std::function<void(const JobEnd&)> ended;
  {
    std::lock_guard lock(workMu);
    if (workState) {
      mode = workState->mode;
      if (current && current->token == workState->ctx) ended = std::move(current->ended);
    }
  }
  current.reset();
  // The tool the job was started for; a registration that names no tool keeps the current one.
  if (kind == JobKind::PDF && mode) pdfTool = parseChoice<PDFTool>(*mode).value_or(pdfTool);
  JobEnd e;
  e.ok = ok;
  e.message = failure.message();
  e.cause = ok ? ErrorKind::Generic : failureCause(failure);
  e.error = std::move(failure);
  // finishWork unregisters the work and reports whether it was stopped. A cancelled job may still
  // carry ok true.
  e.cancelled = finishWork();
  {
    std::lock_guard lock(workerMu);
    e.result = std::move(workerResult);
    e.resultName = std::move(workerResultName);
    // The slots are emptied so the next job starts with no leftover result.
    workerResult.clear();
    workerResultName.clear();
  }
  const Panel p = panel(kind);
  if (!p.step) {
    p.busy = false;
  } else if (e.cancelled) {
    showCancelled();
  } else {
    killWindowTimer(p.spinner);
    p.busy = false;
    *p.step = ok ? 3 : 0;
    *p.progress = ok ? 100 : 0;
    *p.statusKind = ok ? StatusKind::Success : StatusKind::Error;
  }
  // The repaint and the frame's writes come before the callback, and the error box comes after it.
  repaintWindow();
  if (ended) ended(e);
  if (p.errorBox && !e.cancelled && !ok)
    showError(e.error);
}

bool handleJobMessage(uint32_t message) {
  // Only Text and PDF post progress and end messages.
  for (JobKind kind : {JobKind::Text, JobKind::PDF}) {
    const Panel p = panel(kind);
    if (message == p.progressMessage) {
      {
        std::lock_guard lock(workerMu);
        *p.status = workerMessage;
      }
      *p.statusKind = StatusKind::Working;
      repaintWindow();
      return true;
    }
    if (message == p.doneMessage || message == p.failedMessage) {
      Error failure;
      if (message == p.failedMessage) {
        std::lock_guard lock(workerMu);
        // The failure is copied, not moved, out of the shared slot.
        failure = workerFailure;
      }
      endJob(kind, message == p.doneMessage, std::move(failure));
      return true;
    }
  }
  return false;
}
