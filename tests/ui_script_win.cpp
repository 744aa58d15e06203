/*
 * A thread timer's callback reads file-level state: the script, its step and the timer id.
 * Constructing a UIScript replaces the script and step that any later tick uses. pumpMessagesUntil
 * dispatches all waiting messages, then checks done, then waits up to 10 ms for new input.
 */
#include "tests/ui_script_win.h"

namespace {
std::function<bool(int)> current;
int step = 0;
UINT_PTR running = 0;
}  // namespace

UIScript::UIScript(std::function<bool(int)> script, UINT periodMs) {
  current = std::move(script);
  step = 0;
  timer_ = running = SetTimer(nullptr, 0, periodMs, tick);
}

UIScript::~UIScript() {
  if (running) KillTimer(nullptr, running);
  running = 0;
  current = nullptr;
}

void CALLBACK UIScript::tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!current) return;
  auto script = current;  // the script may open a nested loop that ticks again
  if (!script(step++)) {
    // Returning false kills the timer and clears the script, so no further step runs; otherwise
    // step keeps counting.
    KillTimer(nullptr, running);
    running = 0;
    current = nullptr;
  }
}

bool pumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
