#include "text/filejob_win.h"

#include <windows.h>

#include "core/messages.h"
#include "core/window_state.h"
#include "core/window_state_win.h"
#include "core/wininteg.h"
#include "paint/kit_win.h"
#include "text/filejob.h"

void installFileJob() {
  auto& h = fileJobHooks();
  h.post = [](uint32_t message) {
    if (HWND w = hwndMain) PostMessageW(w, message, 0, 0);
  };
  h.spinnerTimer = [](bool on) {
    if (!hwndMain) return;
    if (on) SetTimer(hwndMain, timerTextSpinner, spinnerPeriodMs, nullptr);
    else KillTimer(hwndMain, timerTextSpinner);
  };
  h.repaint = [] { invalidate(); };
  homeStatus = "Faylni tanlang yoki oynaga sudrab tashlang.";
  homeStatusKind = "normal";
  explorerActionHooks().setHomeFile = [](const std::string& path) { validateAndSetFile(path); };
}
