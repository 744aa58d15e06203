/*
 * Tests the Windows picture helpers on real GDI objects. A BMP written by writeBMP24 is read back
 * through loadBMPBitmap and checked pixel by pixel. A solid bitmap drawn by drawBitmapFit onto a
 * white memory surface is then probed inside and outside the place it should land.
 */
#include <gtest/gtest.h>

#include "core/base/picture.h"
#include "core/base/picture_win.h"
#include "tests/test_env.h"

namespace {
// Returns a screen-compatible w x h bitmap filled with one colour; the brush and DC are freed
// here, and the caller deletes the bitmap.
HBITMAP solidBitmap(int w, int h, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  HBRUSH b = CreateSolidBrush(colour);
  RECT r{0, 0, w, h};
  FillRect(mem, &r, b);
  DeleteObject(b);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bmp;
}
}  // namespace

TEST(BitmapWin, WrittenBMPLoadsWithItsPixels) {
  TempDir dir;
  Picture p{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};  // red, blue
  std::string path = dir.file("ikki.bmp");
  ASSERT_TRUE(writeBMP24(path, p));
  HBITMAP bmp = loadBMPBitmap(path);
  ASSERT_NE(bmp, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(bmp, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 1);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  // A file that was never written gives a null handle.
  EXPECT_EQ(loadBMPBitmap(dir.file("yoq.bmp")), nullptr);
}

TEST(BitmapWin, DrawFitCentresInTheBox) {
  HDC screen = GetDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(screen, 200, 200);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 200, 200};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);

  HBITMAP wide = solidBitmap(100, 50, RGB(200, 0, 0));
  // The box is 100 x 100 at (10,10) and the bitmap is 100 x 50, so the scale is 1 and the bitmap
  // is centred vertically: (100 - 50) / 2 = 25, which covers columns 10 to 109 and rows 35 to 84.
  // That is why (60,30) and (60,90) stay white while (60,60) and (12,37) are red.
  drawBitmapFit(dc, wide, 10, 10, 100, 100);  // drawn 100 x 50 at a vertical offset of 25
  EXPECT_EQ(GetPixel(dc, 60, 30), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 60, 60), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 12, 37), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 60, 90), RGB(255, 255, 255));
  // A null handle and a zero width must both draw nothing, so (140,30) in that box stays white.
  drawBitmapFit(dc, nullptr, 120, 10, 50, 50);
  drawBitmapFit(dc, wide, 120, 10, 0, 50);
  EXPECT_EQ(GetPixel(dc, 140, 30), RGB(255, 255, 255));

  DeleteObject(wide);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  ReleaseDC(nullptr, screen);
}
