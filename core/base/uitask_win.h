#pragma once
// The Windows side of the UI task queue: msgUITask is posted to the main window.
#include <windows.h>

// Called by the main window code once its window exists (and with nullptr when it is gone);
// from then on postUITask posts msgUITask to that window.
void setUITaskWindow(HWND hwnd);
