#pragma once
// The test double of the main window (core/base/window.h): records what portable code asks of
// the window, keeps background tasks until the test runs them, and runs the UI tasks that were
// posted when the test says so. Installed for the life of the object; the previous seam comes
// back afterwards. The recorded values are guarded by `mu` for tests whose workers post.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "core/base/uitask.h"
#include "core/base/window.h"

class FakeWindow {
 public:
  // inlineBackground: run each background task at once on the calling thread; otherwise they
  // wait in `background` until runBackgroundTasks.
  explicit FakeWindow(bool inlineBackground = false) : inline_(inlineBackground) {
    WindowSeam s;
    s.post = [this](uint32_t m, uintptr_t w) {
      std::function<void(uint32_t, uintptr_t)> then;
      {
        std::lock_guard lock(mu);
        if (!acceptPosts) return false;
        posted.emplace_back(m, w);
        then = onPost;
      }
      if (then) then(m, w);
      return true;
    };
    s.repaint = [this] {
      std::function<void()> then;
      {
        std::lock_guard lock(mu);
        ++repaints;
        then = onRepaint;
      }
      if (then) then();
    };
    s.setTimer = [this](uintptr_t t, unsigned ms) {
      std::lock_guard lock(mu);
      timers[t] = ms;
      ++timerStarts[t];
    };
    s.killTimer = [this](uintptr_t t) {
      std::lock_guard lock(mu);
      timers.erase(t);
    };
    s.runBackground = [this](std::function<void()> f) {
      if (noThreads) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      if (inline_) {
        f();
        return;
      }
      std::lock_guard lock(mu);
      background.push_back(std::move(f));
    };
    saved_ = setWindowSeam(std::move(s));
  }
  ~FakeWindow() { setWindowSeam(std::move(saved_)); }
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  // Runs the waiting background tasks (and any they start) on the calling thread, in order.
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
  // Takes the posted UI tasks out of `posted` and runs them in posting order, as the window
  // procedure does; the other messages stay.
  void runUITasks() {
    std::vector<uintptr_t> numbers;
    {
      std::lock_guard lock(mu);
      std::erase_if(posted, [&](const auto& p) {
        if (p.first != msgUITask) return false;
        numbers.push_back(p.second);
        return true;
      });
    }
    for (uintptr_t n : numbers) runUITask(n);
  }
  // Background tasks, then the UI tasks they posted, until neither is left.
  void settle() {
    for (;;) {
      runBackgroundTasks();
      if (!postedUITask()) return;
      runUITasks();
    }
  }
  // Whether a UI task waits to be run.
  bool postedUITask() {
    std::lock_guard lock(mu);
    for (const auto& p : posted)
      if (p.first == msgUITask) return true;
    return false;
  }
  bool timerRunning(uintptr_t t) {
    std::lock_guard lock(mu);
    return timers.count(t) != 0;
  }
  // The posted messages other than UI tasks, emptied.
  std::vector<uint32_t> takeMessages() {
    std::lock_guard lock(mu);
    std::vector<uint32_t> out;
    std::erase_if(posted, [&](const auto& p) {
      if (p.first == msgUITask) return false;
      out.push_back(p.first);
      return true;
    });
    return out;
  }
  std::vector<std::pair<uint32_t, uintptr_t>> takePosted() {
    std::lock_guard lock(mu);
    return std::exchange(posted, {});
  }

  std::mutex mu;
  std::vector<std::pair<uint32_t, uintptr_t>> posted;  // message, wParam
  std::function<void(uint32_t message, uintptr_t wParam)> onPost;  // called after each post is kept
  int repaints{0};
  std::function<void()> onRepaint;  // called after each repaint is counted
  std::map<uintptr_t, unsigned> timers;  // running timers and their periods
  std::map<uintptr_t, int> timerStarts;  // how often each timer was started
  std::vector<std::function<void()>> background;
  bool acceptPosts{true};
  bool noThreads{false};  // runBackground fails as when no thread can be had

 private:
  WindowSeam saved_;
  bool inline_;
};
