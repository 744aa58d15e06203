#include "tests/main_window_win.h"

#include <windows.h>

#include <cstdio>

#include "core/assets_win.h"
#include "core/startup_win.h"
#include "core/wiring_win.h"
#include "core/window_seam_win.h"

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
