#pragma once
// Pictures of what the painters drew, for the Windows tests: a part of a device context as a
// Picture, the whole main window as its painters draw it, and where the screenshots for a person
// to look at are written (the build folder's screenshots/, as 24-bit BMP files).
#include <windows.h>

#include <string>
#include <string_view>

#include "core/base/geometry.h"
#include "core/base/picture.h"

// The rectangle (x, y, w, h) of `from`, copied into a picture (opaque RGBA).
Picture capturePicture(HDC from, int x, int y, int w, int h);
// The main window's client area drawn by drawBackground and drawMain into a memory bitmap, at
// clientWidth × clientHeight; child windows (edit controls) are not in it. With `only`, the
// drawing is clipped to that rectangle (the rest of the picture is unset): quicker, for a test
// that reads those pixels alone.
Picture paintedWindow(const Rect* only = nullptr);
// build/<preset>/screenshots/<name>.bmp, the folder made when missing.
std::string screenshotPath(std::string_view name);
// Writes the picture there; false (and the test says so) when it cannot.
bool writeScreenshot(std::string_view name, const Picture& p);
