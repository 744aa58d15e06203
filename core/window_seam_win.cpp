#include "core/window_seam_win.h"

#include <thread>
#include <utility>

#include "core/base/window.h"
#include "core/shared/window_state_win.h"

void installWindowSeam() {
  WindowSeam s;
  // note: hwndMain is read on the posting thread; it is set once, before any worker starts.
  s.post = [](uint32_t message, uintptr_t wParam) {
    HWND w = hwndMain;
    return w != nullptr && PostMessageW(w, message, WPARAM(wParam), 0) != 0;
  };
  s.repaint = [] { invalidate(); };
  s.setTimer = [](uintptr_t timer, unsigned ms) {
    if (hwndMain) SetTimer(hwndMain, timer, ms, nullptr);
  };
  s.killTimer = [](uintptr_t timer) {
    if (hwndMain) KillTimer(hwndMain, timer);
  };
  s.runBackground = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
  setWindowSeam(std::move(s));
}
