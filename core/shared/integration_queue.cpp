#include "core/shared/integration_queue.h"

#include <deque>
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

void drainQueue() {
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
    // Nothing may escape: the queue would stay marked as running and take no change again.
    Status result;
    try {
      if (next.change) result = next.change();
    } catch (...) {
      result = fail("Windows sozlamasini o‘zgartirishda kutilmagan xato");
    }
    if (next.ended) postUITask([ended = std::move(next.ended), result = std::move(result)] { ended(result); });
  }
}
}  // namespace

void queueIntegrationChange(std::function<Status()> change, std::function<void(const Status&)> ended) {
  bool start = false;
  {
    std::lock_guard lock(queueMu);
    queued.push_back({std::move(change), std::move(ended)});
    start = !std::exchange(draining, true);
  }
  if (start && !runBackground(drainQueue)) drainQueue();
}
