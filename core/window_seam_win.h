#pragma once
// The Windows side of core/base/window.h: posts, repaints and timers go to hwndMain (nothing
// while it is 0); background tasks run on threads of their own.
void installMainWindowSeam();
