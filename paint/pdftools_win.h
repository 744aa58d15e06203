#pragma once
// The painters of the images, Office, compress and convert workspaces and of their parts: the
// choice cards, the Office type tiles, the clear button and the four file lists. Geometry,
// colours and words come from paint/pdftools.h; each workspace stores its hot rectangles on
// every paint. UI thread only.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "paint/kit/colors.h"

void drawPDFWorkspace(HDC hdc, int x, int y, int w, int h);
void drawOfficePDFWorkspace(HDC hdc, int x, int y, int w, int h);
void drawCompressPDFWorkspace(HDC hdc, int x, int y, int w, int h);
void drawPDFConvertWorkspace(HDC hdc, int x, int y, int w, int h);

// Mode and level cards; a level on one line (pdfModeRowParts) with rowTitleW above 0.
void drawPDFModeCardAccent(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, Color accent,
                           std::string_view title, std::string_view subtitle, int rowTitleW = 0);
// Format cards; without a subtitle the lower card of pdfFormatCardParts' titlesOnly.
void drawPDFFormatChoice(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, HICON icon, Color accent,
                         std::string_view title, std::string_view subtitle);
void drawOfficeTypeInfo(HDC hdc, int x, int y, int w, int h, HICON icon, std::string_view title, Color accent,
                        std::string_view subtitle);
// "Tozalash": red while enabled, pale while its list is empty.
void drawClearActionButton(HDC hdc, int x, int y, int w, int h, bool hover, bool enabled);

void drawImageSelectionList(HDC hdc, int x, int y, int w, int h);
void drawOfficeSelectionList(HDC hdc, int x, int y, int w, int h);
void drawCompressPDFList(HDC hdc, int x, int y, int w, int h);
void drawSimplePDFList(HDC hdc, int x, int y, int w, int h, const std::vector<std::string>& paths,
                       std::string_view heading);
