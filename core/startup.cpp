/*
 * Derives the main window's rectangle from the screen size. The size is capped, falls back to
 * nearly the whole screen below the thresholds, and is centred.
 */
#include "core/startup.h"

#include <algorithm>

WindowPlacement mainWindowPlacement(int screenWidth, int screenHeight) {
  WindowPlacement p;
  p.W = std::min(screenWidth - 80, 1480);
  if (p.W < 980) p.W = screenWidth - 20;
  p.H = std::min(screenHeight - 80, 940);
  if (p.H < 650) p.H = screenHeight - 40;
  p.X = std::max(0, (screenWidth - p.W) / 2);
  p.Y = std::max(0, (screenHeight - p.H) / 2);
  return p;
}
