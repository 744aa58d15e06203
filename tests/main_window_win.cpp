#include "tests/main_window_win.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "core/shared/assets_win.h"
#include "core/startup_win.h"
#include "core/wiring_win.h"
#include "core/window_seam_win.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"

bool createTestMainWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  wireModules();
  loadEmbeddedAssets();
  if (!registerMainWindowClass(instance)) {
    std::fprintf(stderr, "registerMainWindowClass failed: %lu\n", GetLastError());
    return false;
  }
  createFonts();
  return createMainWindow(instance);
}

void useMainWindowSeam() { installWindowSeam(); }

bool ensureTestMainWindow() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM out) {
        wchar_t cls[64] = {};
        GetClassNameW(h, cls, 64);
        if (std::wcscmp(cls, mainWindowClass) != 0) return TRUE;
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
      },
      LPARAM(&found));
  if (found) {
    hwndMain = found;
    wireModules();  // an earlier suite may have set hooks or the seam of its own
    useMainWindowSeam();
    return true;
  }
  return createTestMainWindow();
}
