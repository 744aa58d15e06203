#pragma once
// The main window's handle and the Windows helpers every part of the window uses.
#include <windows.h>

// The main window; 0 until its creation returns. Owner of every dialog, the edit controls and
// the clipboard; every post, timer and repaint of core/base/window.h goes to it.
inline HWND hwndMain = nullptr;

// Repaints the whole main window (no erase); nothing while hwndMain is 0.
void invalidate();
// Whether the virtual key is held down (the high bit of GetKeyState).
bool keyDown(int virtualKey);
