#pragma once
// The Windows side of core/base/window.h: posts, timers and repaints go to `hwndMain`, and a
// background task is a detached thread.

// Installs the seam of the main window; start-up calls it once, before any other thread.
void installWindowSeam();
