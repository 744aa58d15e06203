#pragma once
// The merge tool's workspace: the header with the view switch, add and clear, the order row,
// and the paged grid of page or file cards with their thumbnails. Geometry from
// paint/mergegrid.h; stores the tool's hot rectangles on every paint. UI thread only.
#include <windows.h>

void drawMergePDFWorkspace(HDC hdc, int x, int y, int w, int h);
