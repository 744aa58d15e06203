#pragma once
// The home page painter: the left block (direction cards, format tiles, drop zone, chosen file)
// and the process panel (timeline with progress and steps, status box, main button). Geometry,
// colours and words come from paint/home.h; the hot rectangles are stored on every paint.
// UI thread only.
#include <windows.h>

#include <string>
#include <string_view>

#include "core/base/geometry.h"

void drawHomePage(HDC hdc, int x, int y, int w, int h);
void drawWorkspaceLeft(HDC hdc, int x, int y, int w, int h);
void drawProcessPanel(HDC hdc, int x, int y, int w, int h);
// titleW: the widest of the four titles in fontTileTitle (formatTileLayout).
void drawFormatTile(HDC hdc, const Rect& r, int titleW, std::string_view title, std::string_view subtitle,
                    COLORREF accent, HICON icon, bool selected, bool hover);
void drawFileZone(HDC hdc);
void drawSelectedFileCard(HDC hdc, int x, int y, int w, int h);
void drawProcessTimeline(HDC hdc, int x, int y, int w, int h);
void drawProcessStep(HDC hdc, int x, int y, int w, int h, int step, std::string_view label, HICON icon);
void drawConvertButton(HDC hdc);
// ".docx" iconWord, ".pptx" iconPPTX, ".xlsx" iconXLSX, else iconTXT.
HICON iconForExt(std::string_view lowerExt);
