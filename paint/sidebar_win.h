#pragma once
// Draws the sidebar: the gradient, the seven page items (their rectangles stored for hover and
// clicks) and the author card at its foot.
#include <windows.h>

#include <string_view>

void drawSidebar(HDC hdc, int x, int y, int w, int h);
void drawSidebarItem(HDC hdc, int x, int y, int w, int h, bool selected, bool hover, HICON icon,
                     std::string_view title, std::string_view subtitle);
