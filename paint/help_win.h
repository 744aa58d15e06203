#pragma once
// The help page's Win32 painter and the contact glyphs and accordion arrow that the help and
// about pages share. UI thread only.
#include <windows.h>

#include "paint/kit/colors.h"

// Paints the help page into the page area and stores its hot rectangles (paint/help.h).
void drawHelpPage(HDC hdc, int x, int y, int w, int h);
// The contact glyph: kind 0 phone, 1 Telegram, 3 web site.
void drawContactIcon(HDC hdc, int x, int y, int w, int h, int kind, Color c);
void drawAccordionArrow(HDC hdc, int x, int y, int w, int h, bool open, Color c);
// The bitmap scaled into the box (its aspect ratio kept, centred); nothing when it is 0.
void drawFittedBitmap(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h);
