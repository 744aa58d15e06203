#pragma once
// The OCR tool's page, which takes the PDF page's whole work area. Until it is built it draws
// the empty card.
#include <windows.h>

void drawOCR(HDC hdc, int x, int y, int w, int h);
