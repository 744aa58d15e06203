#pragma once
// The about page's Win32 painter: the banner, the six feature cards and the maker's offer with
// its four contact cards. UI thread only.
#include <windows.h>

#include "paint/about.h"

void drawAboutPage(HDC hdc, int x, int y, int w, int h);
void drawAboutFeatureCard(HDC hdc, const Rect& r, const AboutFeature& f, HICON icon);
void drawAboutContactCard(HDC hdc, const Rect& r, int i, bool hover);
