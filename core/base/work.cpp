#include "core/base/work.h"

#include <condition_variable>
#include <new>
#include <thread>

#include "core/base/window.h"

std::mutex workMu;
std::optional<WorkState> workState;

WorkHooks& workHooks() {
  static WorkHooks hooks;
  return hooks;
}

bool startWork(const std::string& title, const std::vector<std::string>& inputs, const std::string& mode) {
  std::lock_guard lock(workMu);
  if (workState) return false;
  std::stop_source source;
  WorkState w;
  w.ctx = source.get_token();
  w.cancel = [source]() mutable { source.request_stop(); };
  w.title = title;
  w.mode = mode;
  w.inputs = inputs;
  workState = std::move(w);
  return true;
}

void trackWorkFile(const std::string& path) {
  std::lock_guard lock(workMu);
  if (workState) workState->currentFile = path;
}

std::stop_token workContext() {
  std::lock_guard lock(workMu);
  if (workState) return workState->ctx;
  return {};
}

Status workCheckpoint() {
  std::stop_token ctx;
  {
    std::lock_guard lock(workMu);
    if (!workState) return {};
    ctx = workState->ctx;
  }
  if (ctx.stop_requested()) return fail(cancelledError());
  return {};
}

Result<HttpRequest> workRequest(const std::string& method, const std::string& url,
                                std::optional<std::string> body) {
  if (auto ok = checkHttpRequest(method, url); !ok) return fail(ok.error());
  HttpRequest r;
  r.Method = method;
  r.URL = url;
  r.Body = std::move(body);
  r.Stop = workContext();
  return r;
}

void workSleep(std::chrono::milliseconds d) {
  std::stop_token ctx = workContext();
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  // Returns early only when the token is cancelled; spurious wake-ups wait on.
  cv.wait_for(lock, ctx, d, [] { return false; });
}

void stopWork() {
  const WorkHooks& h = workHooks();
  if (h.stopText) h.stopText();
  {
    std::lock_guard lock(workMu);
    if (workState && workState->cancel) workState->cancel();
  }
  if (h.stopCheck) h.stopCheck();
  repaintWindow();
}

bool finishWork() {
  std::optional<WorkState> w;
  {
    std::lock_guard lock(workMu);
    w.swap(workState);
  }
  if (!w) return false;
  bool cancelled = w->ctx.stop_requested();
  // A normal end leaves the token alive: requests still running under it go on. Dropping the
  // last stop_source copy frees the token's state once those requests are done.
  if (cancelled && w->cancel) w->cancel();
  return cancelled;
}

Error exceptionError(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return Error{"Xotira yetmadi: kompyuterda bo‘sh xotira kam. Boshqa dasturlarni yopib, qayta urinib ko‘ring."};
  } catch (const std::exception& x) {
    // The sentence a user reads first; the library's own words after it, as a technical detail.
    return Error{withTechnicalDetail(unexpectedErrorSentence, x.what()), ErrorKind::Unexpected};
  } catch (...) {
  }
  return Error{std::string(unexpectedErrorSentence), ErrorKind::Unexpected};
}

void runWork(std::function<void()> body, std::function<void(const Error&)> failed) {
  const bool started = runBackground([body = std::move(body), failed] {
    // The body's state is unwound (its memory given back) before the message is made; should
    // `failed` throw as well, runBackground's own edge stops it.
    try {
      body();
    } catch (...) {
      failed(exceptionError(std::current_exception()));
    }
  });
  if (!started) failed(Error{"Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi."});
}
