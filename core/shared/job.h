#pragma once
// The frame of the one long job the window runs at a time: the document conversion of the home
// page, a PDF tool, the editor's apply and OCR. A start passes the guard, registers the job with
// the work controller (core/base/work.h), turns on its page's busy flag, spinner and start
// status; the body runs off the UI thread and hands its result or its error over under
// workerMu (core/shared/window_state.h) with its page's end message; the end unregisters the
// job, turns the busy flag and spinner off, writes the step, percentage and status kind, then
// calls the job's own end, given at its start. A cancelled job ends quietly.
// UI thread only, except reportJobProgress and the body.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/error.h"

// The page whose state the job drives. OCR has a busy flag only; the tool keeps its own status.
enum class JobKind { Text, PDF, OCR };

inline constexpr const char* jobCancelledStatus = "Jarayon bekor qilindi";

// How a job ended, as its end callback sees it.
struct JobEnd {
  bool cancelled{false};
  bool ok{false};           // the body succeeded (a cancelled job may also say so)
  std::string message;      // the failure text
  ErrorKind cause{ErrorKind::Generic};  // of a failure: failureCause of its error
  Error error;              // the failure; the frame shows errorBoxText of it after the end
  std::string result;       // the result taken out of the hand-off, and its suggested name
  std::string resultName;
};

struct JobStart {
  JobKind kind{JobKind::PDF};
  std::string title;                  // as registered: "Transliteratsiya", "PDF: merge", ...
  std::vector<std::string> inputs;
  int percent{0};                     // the progress at step 1 (Text and PDF)
  std::string status;                 // the start status, of kind "working" (Text and PDF)
  std::function<void()> started;      // the job's own start writes, before the repaint
  std::function<void(const JobEnd&)> ended;
};

// What a body hands over: the result's bytes and name (both empty when it keeps its results
// elsewhere), or an error whose message is the whole failure text.
struct JobResult {
  std::string data;
  std::string name;
};

// The guard before a start: no job registered and none of the kind's page running (Text and
// PDF wait for each other; OCR for itself, startWork refuses the others).
bool jobIdle(JobKind kind);
// Registers and shows the job; false, with nothing changed, when another job is registered.
bool startJob(JobStart start);
// Runs the body of the job just started (Text or PDF) through runWork and posts its end message.
// When the body throws or cannot start, the result half handed over is dropped and the failure
// text is thrownHeading followed by the error's wording.
void runJob(JobKind kind, std::function<Result<JobResult>()> body, std::string thrownHeading = {});

// Any thread: the progress text, step and percentage under workerMu, then the progress message.
void reportJobProgress(JobKind kind, const std::string& message, int step, int percent);

// The end on the UI thread: a PDF job puts back the tool it was started for, the job is
// unregistered, the frame's writes are made, the callback given at the start runs (when the
// registered job is the one started here), a failure's text is shown. OCR ends here directly.
// A failure's box shows errorBoxText of the failure.
void endJob(JobKind kind, bool ok, Error failure);
inline void endJob(JobKind kind, bool ok, std::string message = {}) { endJob(kind, ok, Error{std::move(message)}); }
// The window's part: a progress or end message of a job is handled (true), anything else not.
bool handleJobMessage(uint32_t message);
