/*
 * Loads a BMP file from a UTF-8 path into a Windows DIB section, and draws a bitmap scaled into a
 * box at the rectangle bitmapFitRect gives, or draws nothing when it gives none.
 */
#include "core/base/picture_win.h"

#include "core/base/utf.h"
#include "core/base/picture.h"

HBITMAP loadBMPBitmap(std::string_view path) {
  std::u16string wide = toUTF16(path);
  // With a width and height of 0, LoadImageW keeps the file's own size.
  return HBITMAP(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(wide.c_str()), IMAGE_BITMAP, 0, 0,
                            LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

void drawBitmapFit(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h) {
  if (!bitmap || w <= 0 || h <= 0) return;
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0) return;
  auto fit = bitmapFitRect(info.bmWidth, info.bmHeight, x, y, w, h);
  if (!fit) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // The stretch happens on the destination, so the halftone mode is set on hdc and not on mem.
  SetStretchBltMode(hdc, HALFTONE);
  StretchBlt(hdc, fit->X, fit->Y, fit->W, fit->H, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // The bitmap is selected out of the memory DC before the DC is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}
