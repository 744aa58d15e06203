#pragma once
// The portable half of the drawing kit: the rectangle that painters and window procedures
// share, the click targets registered while painting, the named text formats, and the
// geometry the primitives follow. The Win32 primitives and widgets are in kit_win.h.
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/geometry.h"
#include "paint/kit/colors.h"

// The last mouse position in client pixels (kept by the window procedures); (-1, -1) after
// the mouse has left the window.
inline Point mousePos{-1, -1};
// Whether r contains `mousePos`; the newer widgets use it for their hover look.
bool proHot(const Rect& r);

// One click target registered while painting.
struct proAction {
  Rect r;
  std::function<void()> f;
};
// The click targets of the frame being painted, in painting order. The frame painter empties
// it at the start of every page paint.
inline std::vector<proAction> proActions;
void addProAction(const Rect& r, std::function<void()> f);
// Runs the action of the first target that contains the point and tells whether there was
// one. The action is copied first: it may open a dialog whose repaints rebuild `proActions`.
bool runProActionAt(int32_t x, int32_t y);

// The layout breakpoints of the current paint (`compactUI`, `veryCompactUI`), set by the frame
// painter before it hands the page to a painter; the widgets that change with them read these.
struct KitLayout {
  bool compact{false};
  bool veryCompact{false};
};
inline KitLayout kitLayout;

// Text formats passed to `drawText` (Windows DrawText flag values).
inline constexpr unsigned textLeftEllipsis = 0x8824;
inline constexpr unsigned textCentreEllipsis = 0x8825;
inline constexpr unsigned textLeft = 0x824;
inline constexpr unsigned textCentre = 0x825;
inline constexpr unsigned textRight = 0x826;
inline constexpr unsigned textRightTop = 0x822;
inline constexpr unsigned textWrap = 0x810;
inline constexpr unsigned textWrapCentre = 0x811;
// Wrapped text that shows whole lines only and ends the last one shown with "..." when the text
// is longer than its box (DT_WORDBREAK, DT_EDITCONTROL, DT_END_ELLIPSIS), so that a narrow card
// never shows a line cut in half.
inline constexpr unsigned textWrapFit = textWrap | 0x2000 | 0x8000;
inline constexpr unsigned textMeasure = 0xC10;
inline constexpr unsigned textGlyph = 0x25;

// The size of a file in words: "%.1f MB" from 1,048,576 bytes, "%d B" under 1,024, else
// "%.0f KB". `fileMeta` gives the empty text for a file it cannot examine.
std::string fileSizeWords(uint64_t bytes);
std::string fileMeta(std::string_view path);

// One band of a vertical gradient: its top, height and colour.
struct GradientBand {
  int32_t y{0};
  int32_t h{0};
  Color color{0};
  bool operator==(const GradientBand&) const = default;
};
// min(h, 64) bands covering y..y+h; band i starts at y+h·i/n, and at least 1 pixel high;
// channel = top + (bottom−top)·i/max(1, n−1), truncated. None when h < 1.
std::vector<GradientBand> gradientBands(int32_t y, int32_t h, Color top, Color bottom);

// Centre of dot i (0..11) of the busy spinner around (cx, cy): radius 10, i = 0 to the right,
// clockwise on screen.
Point spinnerDot(int i, int cx, int cy);
