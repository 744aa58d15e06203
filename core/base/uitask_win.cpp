#include "core/base/uitask_win.h"

#include <atomic>

#include "core/base/uitask.h"

namespace {
std::atomic<HWND> taskWindow{nullptr};
}

void setUITaskWindow(HWND hwnd) {
  taskWindow.store(hwnd);
  setUITaskPoster([](uintptr_t number) {
    HWND w = taskWindow.load();
    return w != nullptr && PostMessageW(w, msgUITask, static_cast<WPARAM>(number), 0) != 0;
  });
}
