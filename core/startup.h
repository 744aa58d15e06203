#pragma once
// The pure rules of start-up: where the main window is placed before it is maximised.

struct WindowPlacement {
  int X{0};
  int Y{0};
  int W{0};
  int H{0};
};

// Width min(screen−80, 1480), or screen−20 when that is under 980; height min(screen−80, 940),
// or screen−40 when that is under 650; centred, never left of or above the screen's corner.
WindowPlacement mainWindowPlacement(int screenWidth, int screenHeight);
