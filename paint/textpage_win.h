#pragma once
// The text page painter: direction cards (or the check panel), the input and output panels
// with their buttons and counters, and the status line. The edit controls themselves are
// placed by layoutTextControls (text/workspace_win.h). UI thread only.
#include <windows.h>

#include <functional>

// The check toolbar along the top of the page, painted first; empty until the spelling and
// grammar checks exist.
inline std::function<void(HDC hdc, int x, int y, int w, int h)> drawCheckToolbarHook;

void drawTextPage(HDC hdc, int x, int y, int w, int h);
// The number of code points of a window's text (UTF-16 units less the low surrogates).
size_t windowCodePoints(HWND hwnd);
