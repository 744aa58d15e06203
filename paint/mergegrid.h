#pragma once
// The merge tool's grid of cards: where the cards and the pager go, which cards a screen shows,
// the pager's steps and the drag's target. Pure functions over plain values; the painter and
// the input handlers use them; below them the tool's state, targets, clicks, drag and keys.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/geometry.h"
#include "core/shared/hover_ids.h"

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
  bool backActs{false}, forwardActs{false};  // a click on the pager button would move the offset
};

MergeGridLayout mergeGridLayout(const MergeGridInput& in);

// The header row under the block title (y + f + 56, 40 high): the view switch at the left,
// "+ PDF qo‘shish" and "Tozalash" at the right, each pair 8 and 10 pixels apart. Where the row
// lacks room for them 10 pixels apart, "Tozalash" narrows to mergeClearLeastW and the two view
// buttons share what is left.
struct MergeHeaderLayout {
  Rect filesView, pagesView, add, clear;
};
inline constexpr int mergeClearLeastW = 96;
MergeHeaderLayout mergeHeaderLayout(int x, int y, int w, bool compact);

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

// --- The merge tool's workspace on the window (UI thread only) ---
// The first card shown; changed only by the pager and by the paint's clamp.
inline int mergeScroll = 0;
// The cards shown by the last paint, in display order (entry j is card mergeScroll + j).
inline std::vector<Rect> mergeCardRects;
// The hot rectangles, written on every paint of the tool.
inline Rect mergeAddRect, mergeClearRect, mergeFilesViewRect, mergePagesViewRect, mergeMoveLeftRect,
    mergeMoveRightRect, mergeDeleteRect, mergeToStartRect, mergeToEndRect, mergeScrollBackRect,
    mergeScrollForwardRect;

// "Fayllar" / "Sahifalar": the view, starting at its first card when it changes (the other
// view's page of cards would show only its last one).
void switchMergeView(bool pages);
// The tool's targets in hover order; none while a PDF job runs.
std::vector<HoverTarget> mergeWorkspaceTargets();
// True when the click hit an element of the tool (never while a PDF job runs).
bool mergeWorkspaceClickAt(int32_t x, int32_t y);
// A mouse move while the merge tool shows: ends the drag when the button is up, else moves the
// dragged item to the card under the pointer.
void mergeDragMove(int32_t x, int32_t y, bool leftHeld);
// A key on the main window; true when the grid consumed it.
bool mergeKeyDown(unsigned virtualKey);
