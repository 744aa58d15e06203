#include "core/shared/integration_queue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "core/base/uitask.h"
#include "core/base/window.h"

namespace {
struct QueuedChange {
  std::function<Status()> change;
  std::function<void(const Status&)> ended;
};

std::mutex queueMu;
std::deque<QueuedChange> queued;  // under queueMu
bool draining = false;            // a thread runs the queue (under queueMu)
// A wait for the lock ran out and none has taken it since: the next changes only try it. Only the
// thread that runs the queue touches it.
bool switchLockWaitedInVain = false;

// Set by the UI thread when a change's end has run.
struct EndSeen {
  std::mutex mu;
  std::condition_variable cv;
  bool seen = false;
  void set() {
    std::lock_guard lock(mu);
    seen = true;
    cv.notify_all();
  }
  void waitFor(std::chrono::seconds limit) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, limit, [&] { return seen; });
  }
};

// offUIThread: the queue runs on a thread of its own, which may wait for the UI thread.
void drainQueue(bool offUIThread) {
  for (;;) {
    QueuedChange next;
    {
      std::lock_guard lock(queueMu);
      if (queued.empty()) {
        draining = false;
        return;
      }
      next = std::move(queued.front());
      queued.pop_front();
    }
    std::function<void()> release;
    Status result;
    if (const IntegrationLock& take = integrationLock()) {
      const std::chrono::milliseconds wait = switchLockWaitedInVain ? std::chrono::milliseconds(0)
                                             : offUIThread    ? std::chrono::milliseconds(integrationLockWait)
                                                              : std::chrono::milliseconds(integrationLockWaitOnUIThread);
      auto held = take(wait);
      switchLockWaitedInVain = !held;
      if (held) release = std::move(*held);
      else result = fail(held.error());
    }
    // Nothing may escape: the queue would stay marked as running and take no change again.
    try {
      if (result && next.change) result = next.change();
    } catch (...) {
      result = fail("Windows sozlamasini o‘zgartirishda kutilmagan xato");
    }
    if (next.ended) {
      auto seen = std::make_shared<EndSeen>();
      postUITask([ended = std::move(next.ended), result = std::move(result), seen] {
        struct Tell {
          EndSeen& s;
          ~Tell() { s.set(); }
        } tell{*seen};
        ended(result);
      });
      // The end stores the switch: under the lock too.
      if (release && offUIThread) seen->waitFor(integrationEndWait);
    }
    if (release) release();
  }
}
}  // namespace

IntegrationLock& integrationLock() {
  static IntegrationLock take;
  return take;
}

namespace {
struct SwitchState {
  unsigned running = 0;  // its changes queued and not ended
  unsigned last = 0;     // the number of the last change queued
};
SwitchState explorerState, startupState;
}  // namespace

std::optional<bool>& switchChanging(RegistrySwitch s) {
  return s == RegistrySwitch::Explorer ? explorerChanging : startupChanging;
}

void queueSwitchChange(RegistrySwitch s, bool writes, std::function<Status()> change,
                       std::function<void(const Status&, bool superseded)> ended) {
  SwitchState& st = s == RegistrySwitch::Explorer ? explorerState : startupState;
  ++st.running;
  const unsigned number = ++st.last;
  switchChanging(s) = writes;
  repaintWindow();
  queueIntegrationChange(std::move(change), [s, &st, number, ended = std::move(ended)](const Status& r) {
    if (--st.running == 0) switchChanging(s).reset();
    repaintWindow();
    if (ended) ended(r, number != st.last);
  });
}

void removeRunEntryForReset(std::function<Status(bool enable)> apply, bool wasOn) {
  if (!apply || (!wasOn && !startupChanging)) return;
  queueSwitchChange(RegistrySwitch::Startup, false, [apply = std::move(apply)] { return apply(false); }, nullptr);
}

void queueIntegrationChange(std::function<Status()> change, std::function<void(const Status&)> ended) {
  bool start = false;
  {
    std::lock_guard lock(queueMu);
    queued.push_back({std::move(change), std::move(ended)});
    start = !std::exchange(draining, true);
  }
  if (start && !runBackground([] { drainQueue(true); })) drainQueue(false);
}
