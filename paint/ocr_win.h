#pragma once
// The OCR tool's page, which takes the PDF page's whole work area: its two cards, the result
// box's place, and the click targets of its enabled buttons. Geometry and words come from
// paint/ocr.h. UI thread only.
#include <windows.h>

void drawOCR(HDC hdc, int x, int y, int w, int h);
