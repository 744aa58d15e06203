#pragma once
// The text page painter: direction cards (or the check panel), the input and output panels
// with their buttons and counters, and the status line. The edit controls themselves are
// placed by layoutTextControls (text/workspace_win.h). UI thread only.
#include <windows.h>

#include <cstddef>

// The check toolbar (text/check_win.h) is painted first, along the top of the page.
void drawTextPage(HDC hdc, int x, int y, int w, int h);
// The number of code points of a window's text (UTF-16 units less the low surrogates).
size_t windowCodePoints(HWND hwnd);
