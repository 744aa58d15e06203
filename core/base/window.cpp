#include "core/base/window.h"

#include <thread>
#include <utility>

WindowSeam& windowSeam() {
  static WindowSeam seam;
  return seam;
}

bool postWindowMessage(uint32_t message, uintptr_t wParam) {
  const auto& post = windowSeam().post;
  return post ? post(message, wParam) : false;
}

void repaintWindow() {
  if (const auto& f = windowSeam().repaint) f();
}

void setWindowTimer(uintptr_t timer, unsigned ms) {
  if (const auto& f = windowSeam().setTimer) f(timer, ms);
}

void killWindowTimer(uintptr_t timer) {
  if (const auto& f = windowSeam().killTimer) f(timer);
}

void runBackground(std::function<void()> task) {
  if (const auto& f = windowSeam().runBackground) {
    f(std::move(task));
    return;
  }
  std::thread(std::move(task)).detach();
}
