#pragma once
// The rectangle and point that painters, hit tests and pictures share, in client pixels.
#include <cstdint>

// A rectangle in client pixels. A zero width or height never contains a point, so painters
// zero a rectangle to take it out of hit-testing.
struct WinRect {
  int32_t left{0};
  int32_t top{0};
  int32_t right{0};
  int32_t bottom{0};
};
struct Rect {
  int32_t X{0};
  int32_t Y{0};
  int32_t W{0};
  int32_t H{0};
  // X <= x < X+W and Y <= y < Y+H.
  bool contains(int32_t x, int32_t y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
  // The Windows rectangle: right X+W, bottom Y+H.
  WinRect win() const { return {X, Y, X + W, Y + H}; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int32_t X{0};
  int32_t Y{0};
  bool operator==(const Point&) const = default;
};
