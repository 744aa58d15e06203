#pragma once
// Checks of laid-out rectangles for the layout tests.
#include "core/base/geometry.h"

// r lies wholly in outer (edges may touch).
inline bool inside(const Rect& outer, const Rect& r) {
  return r.X >= outer.X && r.Y >= outer.Y && r.X + r.W <= outer.X + outer.W && r.Y + r.H <= outer.Y + outer.H;
}
// a and b share at least one pixel.
inline bool overlap(const Rect& a, const Rect& b) {
  return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}
