#pragma once
// The Windows side of pictures (core/base/picture.h): a BMP file loaded as a Windows bitmap,
// and a bitmap drawn fitted into a box.
#include <windows.h>

#include <string_view>

// LoadImageW from the file as a DIB section; 0 on failure.
HBITMAP loadBMPBitmap(std::string_view path);
// Draws the whole bitmap as large as fits the box with its proportion kept, centred
// (halftone stretch). Nothing for a 0 handle, an empty box or a bitmap whose size is unknown.
void drawBitmapFit(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h);
