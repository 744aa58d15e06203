#pragma once
// The Windows helpers every part of the window uses. `hwndMain` itself is in paint/kit_win.h.
#include <windows.h>

#include <string>
#include <string_view>

#include "core/base/utf_win.h"

// Repaints the whole main window (no erase); nothing while hwndMain is 0.
void invalidate();
// Whether the virtual key is held down (the high bit of GetKeyState).
bool keyDown(int virtualKey);

