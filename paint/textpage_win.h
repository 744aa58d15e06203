#pragma once
// The text page painter: direction cards (or the check panel), the input and output panels
// with their buttons and counters, and the status line; and the places of the page's two edit
// controls (text/workspace_win.h). UI thread only.
#include <windows.h>

#include <cstddef>

// The check toolbar (text/check_win.h) is painted first, along the top of the page.
void drawTextPage(HDC hdc, int x, int y, int w, int h);
// The characters a counter shows for a window's text (shownCharacterCount).
size_t windowCharacters(HWND hwnd);
// Each paint: hides both controls unless show; else moves each (only when its place changed)
// into its panel of the page rectangle and shows it.
void layoutTextControls(bool show, int x, int y, int w, int h);
// WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC of the two controls: the themed colours into dc and the
// edit brush; nullptr for any other control.
HBRUSH textControlColours(HWND control, HDC dc);
