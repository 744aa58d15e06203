#pragma once
// The edit tool's workspace painter. Until the editor view is built it draws the empty
// workspace card.
#include <windows.h>

void drawPDFEditorWorkspace(HDC hdc, int x, int y, int w, int h);
