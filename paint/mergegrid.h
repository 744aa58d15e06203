#pragma once
// The merge tool's grid of cards: where the cards and the pager go, which cards a screen shows,
// the pager's steps and the drag's target. Pure functions over plain values; the painter and
// the input handlers use them.
#include <optional>
#include <vector>

#include "core/base/geometry.h"

struct MergeGridInput {
  int x{0}, y{0}, w{0}, h{0};  // the workspace
  bool compact{false};
  bool pagesView{true};
  bool orderRow{true};  // files or pages are listed
  int count{0};         // pages (files in the files view)
  int scroll{0};        // mergeScroll
};

struct MergeGridLayout {
  Rect box;                 // the grid box
  int cardW{0}, cardH{0};
  int columns{0}, rows{0};
  int first{0};             // the first card shown (mergeScroll after the clamp)
  int last{0};              // one past the last card shown
  std::vector<Rect> cards;  // entry j is card first + j
  Rect pagerBack, pagerForward, rangeText;  // zero without cards
};

MergeGridLayout mergeGridLayout(const MergeGridInput& in);

// "← Oldingi": 12 cards back, not below 0. "Keyingi →": 12 on, or the last card when that
// would reach the end.
int mergeScrollBack(int scroll);
int mergeScrollForward(int scroll, int count);

// The card a drag over (px, py) moves the dragged item to: the first card rectangle holding
// the point, when its index differs from dragFrom; none over gaps or the dragged card itself.
std::optional<int> mergeDragTarget(const std::vector<Rect>& cards, int scroll, int dragFrom, int px, int py);

// What a key pressed on the main window does to the merge order: Home, End, Left, Right and
// Delete, only while the PDF page shows the merge tool and no PDF job runs.
enum class MergeKeyAction { None, ToStart, ToEnd, Left, Right, Delete };
MergeKeyAction mergeKeyAction(unsigned virtualKey, bool mergeShown, bool pdfBusy);
