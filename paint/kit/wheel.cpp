/*
 * Wheel arithmetic; integer division truncates toward zero, so a delta of −119 gives 0 notches and
 * 240 gives 2.
 */
#include "paint/kit/wheel.h"

#include <algorithm>

int wheelNotches(int delta) { return delta / 120; }

int wheelScroll(int offset, int notches, int step, int maxOffset) {
  return std::clamp(offset - notches * step, 0, std::max(0, maxOffset));
}

double editorWheelZoom(double zoom, int delta) { return delta >= 1 ? zoom + 0.15 : zoom - 0.15; }
