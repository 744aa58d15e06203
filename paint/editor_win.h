#pragma once
// The edit tool's workspace painter: draws the layout of paint/editor.h and stores its hot
// rectangles, the page rectangle and the viewport.
#include <windows.h>

void drawPDFEditorWorkspace(HDC hdc, int x, int y, int w, int h);
