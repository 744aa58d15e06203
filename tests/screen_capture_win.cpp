#include "tests/screen_capture_win.h"

#include <filesystem>
#include <vector>

#include "core/base/fs.h"
#include "core/shared/window_state.h"
#include "paint/frame_win.h"
#include "tests/test_env.h"

namespace {

// A top-down 32-bit DIB selected into a memory DC, released with the object.
struct Canvas {
  HDC dc{};
  HBITMAP dib{};
  HGDIOBJ old{};
  void* bits{};
  int w, h;
  Canvas(HDC like, int width, int height) : w(width), h(height) {
    dc = CreateCompatibleDC(like);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, dib);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Picture picture() const {
    GdiFlush();
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    const auto* src = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; src && i < size_t(w) * size_t(h); ++i) {
      p.rgba[i * 4 + 0] = src[i * 4 + 2];
      p.rgba[i * 4 + 1] = src[i * 4 + 1];
      p.rgba[i * 4 + 2] = src[i * 4 + 0];
      p.rgba[i * 4 + 3] = 255;
    }
    return p;
  }
};

}  // namespace

Picture capturePicture(HDC from, int x, int y, int w, int h) {
  Canvas c(from, w, h);
  BitBlt(c.dc, 0, 0, w, h, from, x, y, SRCCOPY);
  return c.picture();
}

Picture paintedWindow(const Rect* only) {
  HDC screen = GetDC(nullptr);
  Canvas c(screen, clientWidth, clientHeight);
  ReleaseDC(nullptr, screen);
  if (only) IntersectClipRect(c.dc, only->X, only->Y, only->X + only->W, only->Y + only->H);
  drawBackground(c.dc);
  drawMain(c.dc);
  return c.picture();
}

std::string screenshotPath(std::string_view name) {
  const std::filesystem::path dir = toPath(binaryPath("screenshots"));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return pathString(dir / toPath(std::string(name) + ".bmp"));
}

bool writeScreenshot(std::string_view name, const Picture& p) { return bool(writeBMP24(screenshotPath(name), p)); }
