#pragma once
// The video courses page's Win32 painter and its pieces. UI thread only.
#include <windows.h>

#include <string_view>

#include "paint/video.h"

void drawVideoPage(HDC hdc, int x, int y, int w, int h);
// Course card j's layout in r, its texts measured in hdc's fonts.
VideoCardLayout videoCardLayoutOf(HDC hdc, const Rect& r, int j);
void drawVideoCourseCard(HDC hdc, const Rect& r, int j, bool hover);
void drawVideoPoster(HDC hdc, int px, int py, int pw, int ph, Color top, Color bottom, HICON icon,
                     const char* word);
void drawSocialButton(HDC hdc, int bx, int by, int w, int h, Color c, std::string_view kind, std::string_view label);
void drawYouTubeButtonIcon(HDC hdc, int gx, int gy, int gw, int gh);
void drawTelegramButtonIcon(HDC hdc, int gx, int gy, int gw, int gh);
