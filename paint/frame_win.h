#pragma once
// The WM_PAINT handler: the whole client area is drawn into an off-screen bitmap (background,
// card, sidebar, the current page, the reset dialog) and copied to the window in one step.
#include <windows.h>

#include "paint/kit/colors.h"

void paintUI(HWND hwnd);
// The two layers, drawn into any device context of clientWidth × clientHeight.
void drawBackground(HDC hdc);
void drawMain(HDC hdc);
