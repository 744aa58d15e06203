#pragma once
// The merge tool's workspace painter. Until the merge grid is built it draws the empty
// workspace card.
#include <windows.h>

void drawMergePDFWorkspace(HDC hdc, int x, int y, int w, int h);
