#pragma once
// The test double of the main window (core/base/window.h): records what portable code asks of
// the window and runs background tasks when the test says so. Installed for the life of the
// object; the previous seam comes back afterwards.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/base/window.h"

class FakeWindow {
 public:
  // inlineBackground: run each background task at once on the calling thread; otherwise they
  // wait in `background` until runBackgroundTasks.
  explicit FakeWindow(bool inlineBackground = false) : saved_(windowSeam()), inline_(inlineBackground) {
    WindowSeam& s = windowSeam();
    s.post = [this](uint32_t m, uintptr_t w) {
      std::lock_guard lock(mu);
      posted.emplace_back(m, w);
      return acceptPosts;
    };
    s.repaint = [this] {
      std::lock_guard lock(mu);
      ++repaints;
    };
    s.setTimer = [this](uintptr_t t, unsigned ms) {
      std::lock_guard lock(mu);
      timers[t] = ms;
    };
    s.killTimer = [this](uintptr_t t) {
      std::lock_guard lock(mu);
      timers.erase(t);
    };
    s.runBackground = [this](std::function<void()> f) {
      if (inline_) {
        f();
        return;
      }
      std::lock_guard lock(mu);
      background.push_back(std::move(f));
    };
  }
  ~FakeWindow() { windowSeam() = saved_; }
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  // Runs the waiting background tasks (and any they start) on the calling thread.
  void runBackgroundTasks() {
    for (;;) {
      std::vector<std::function<void()>> now;
      {
        std::lock_guard lock(mu);
        now.swap(background);
      }
      if (now.empty()) return;
      for (auto& f : now) f();
    }
  }
  bool timerRunning(uintptr_t t) {
    std::lock_guard lock(mu);
    return timers.count(t) != 0;
  }
  std::vector<std::pair<uint32_t, uintptr_t>> takePosted() {
    std::lock_guard lock(mu);
    return std::exchange(posted, {});
  }

  std::mutex mu;
  std::vector<std::pair<uint32_t, uintptr_t>> posted;
  int repaints{0};
  std::map<uintptr_t, unsigned> timers;  // running timers and their periods
  std::vector<std::function<void()>> background;
  bool acceptPosts{true};

 private:
  WindowSeam saved_;
  bool inline_;
};
