#pragma once
// The PDF page painter: the seven tool tabs, then the chosen tool's workspace beside the process
// panel (block title, timeline with progress and three steps, summary box, main button), or the
// OCR tool's page over the whole work area. Geometry, colours and words come from
// paint/pdfpage.h; the hot rectangles are stored and the OCR tab registered on every paint.
// UI thread only.
#include <windows.h>

#include <string_view>

#include "paint/kit/colors.h"

void drawPDFPage(HDC hdc, int x, int y, int w, int h);
void drawPDFToolTab(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, HICON icon, Color accent,
                    std::string_view title, std::string_view subtitle, Color selectedFill, Color hoverFill);
void drawOCRGlyph(HDC hdc, int x, int y, int w, int h);
void drawPDFProcess(HDC hdc, int x, int y, int w, int h);
void drawPDFProcessTimeline(HDC hdc, int x, int y, int w, int h, HICON toolIcon);
void drawPDFProcessStep(HDC hdc, int x, int y, int w, int h, int step, std::string_view label, HICON icon);
