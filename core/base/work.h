#pragma once
// The work controller: the one long job that may run at a time is registered here, gets a
// cancellation token (a std::stop_token) that its requests, pauses and child processes are
// bound to, records the file it is working on, and is unregistered when its end message
// reaches the UI thread. Closing the main window cancels it (`stopWork`).
// A job that ends normally is unregistered without cancelling its token, so requests still
// running under it (page thumbnails) go on; only a cancelled job's requests are aborted.
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/http.h"

struct WorkState {
  std::string currentFile;          // written by trackWorkFile; empty at registration
  std::stop_token ctx;              // the job's cancellation token
  std::function<void()> cancel;     // cancels ctx; a second call does nothing
  std::string title;                // "Transliteratsiya", "PDF: ...", "PDF OCR"
  std::string mode;                 // the starter's mode: a PDF job's tool, else empty
  std::vector<std::string> inputs;  // copy of the starter's paths
};

extern std::mutex workMu;                   // guards workState and its fields
extern std::optional<WorkState> workState;  // none: no job registered

// Registers a job; false (and nothing changed) when one is already registered.
bool startWork(const std::string& title, const std::vector<std::string>& inputs, const std::string& mode = {});
// Sets the registered job's current file (empty clears); nothing without a job.
void trackWorkFile(const std::string& path);
// The registered job's token, or the background token (never cancelled) without a job.
std::stop_token workContext();
// The cancellation error once the registered job has been cancelled; no error otherwise.
Status workCheckpoint();
// A request bound to workContext(): cancelling the job aborts it while it is sent or read,
// and makes it fail at once when sent later. Fails when the address does not parse, is not
// http or https, or the method is not valid.
Result<HttpRequest> workRequest(const std::string& method, const std::string& url,
                                std::optional<std::string> body);
// Waits for d, or until the registered job is cancelled, whichever comes first.
void workSleep(std::chrono::milliseconds d);
// UI thread, on WM_CLOSE: stops the live text conversion, cancels the registered job (which
// stays registered until its end message), stops a running check, repaints the window.
void stopWork();
// Unregisters the job. True when it had been cancelled before it finished, false otherwise
// (also without a job). The token is cancelled only in the first case.
bool finishWork();

// Runs a job's body (or any other background work) off the UI thread. When the body ends by an
// exception (a failed allocation, say) instead of returning, or no task can be started at all,
// `failed` gets the error to tell the user and must end the work as a failure, the way the body
// reports its own errors (its failure message or UI task). It runs on the worker once the body's
// own state has been unwound, or on the calling thread when nothing could start.
void runWork(std::function<void()> body, std::function<void(const Error&)> failed);
// The sentence an unexpected exception is told by; its own text follows as a technical detail.
inline constexpr std::string_view unexpectedErrorSentence = "Dasturda kutilmagan xatolik yuz berdi. Qayta urinib ko‘ring.";
// The user's wording of an exception that ended a task.
Error exceptionError(std::exception_ptr e);

// What the controller reaches in the features above it; set once at start-up (tests set their
// own). An unset hook is skipped.
struct WorkHooks {
  std::function<void()> stopText;   // stopWork, first: the live text conversion
  std::function<void()> stopCheck;  // stopWork, after the job: a running spelling/grammar check
};
WorkHooks& workHooks();
