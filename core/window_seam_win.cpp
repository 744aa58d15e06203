#include "core/window_seam_win.h"

#include <windows.h>

#include "core/base/window.h"
#include "core/window_state_win.h"
#include "paint/kit_win.h"

void installMainWindowSeam() {
  WindowSeam& s = windowSeam();
  s.post = [](uint32_t message, uintptr_t wParam) {
    return hwndMain && PostMessageW(hwndMain, message, wParam, 0) != 0;
  };
  s.repaint = [] { invalidate(); };
  s.setTimer = [](uintptr_t timer, unsigned ms) {
    if (hwndMain) SetTimer(hwndMain, timer, ms, nullptr);
  };
  s.killTimer = [](uintptr_t timer) {
    if (hwndMain) KillTimer(hwndMain, timer);
  };
}
