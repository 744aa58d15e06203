#include "core/base/window.h"

#include <mutex>
#include <thread>
#include <utility>

namespace {
std::mutex seamMu;
WindowSeam seam;

template <class Member>
auto current(Member WindowSeam::*member) {
  std::lock_guard lock(seamMu);
  return seam.*member;
}
}  // namespace

WindowSeam setWindowSeam(WindowSeam s) {
  std::lock_guard lock(seamMu);
  return std::exchange(seam, std::move(s));
}

bool postWindowMessage(uint32_t message, uintptr_t wParam) {
  const auto post = current(&WindowSeam::post);
  return post ? post(message, wParam) : false;
}

void repaintWindow() {
  if (const auto f = current(&WindowSeam::repaint)) f();
}

void setWindowTimer(uintptr_t timer, unsigned ms) {
  if (const auto f = current(&WindowSeam::setTimer)) f(timer, ms);
}

void killWindowTimer(uintptr_t timer) {
  if (const auto f = current(&WindowSeam::killTimer)) f(timer);
}

bool runBackground(std::function<void()> task) {
  try {
    // The task's edge: whatever escapes it stops here, on its own thread.
    std::function<void()> guarded = [task = std::move(task)] {
      try {
        task();
      } catch (...) {
      }
    };
    if (const auto f = current(&WindowSeam::runBackground)) f(std::move(guarded));
    else std::thread(std::move(guarded)).detach();
  } catch (...) {
    return false;  // no memory for the task, or no thread to be had (std::system_error)
  }
  return true;
}
