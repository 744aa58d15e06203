/*
 * Implements the repaint and held-key helpers shared by the main window.
 */
#include "core/shared/window_state_win.h"

void invalidate() {
  if (hwndMain) InvalidateRect(hwndMain, nullptr, FALSE);
}

bool keyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
