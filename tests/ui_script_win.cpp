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
    KillTimer(nullptr, running);
    running = 0;
    current = nullptr;
  }
}
