#pragma once
// Which target lies under a point of the client area. Every painter stores the rectangles it
// drew; `hoverAt` tests them in a fixed order over a snapshot of that layout and gives the
// numeric hover id of the first hit (0 = nothing hot). Pure: it changes nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/choices.h"
#include "core/base/geometry.h"
#include "core/shared/hover_ids.h"

// The layout and state that hover and click routing read, as of the last paint.
struct LayoutSnapshot {
  Page page{Page::Home};          // currentPage
  PDFTool tool{PDFTool::Images};  // pdfTool
  bool resetModalOpen{false};
  bool converting{false};
  bool pdfBusy{false};
  bool ocrBusy{false};
  int settingsTab{0};
  Rect resetConfirm, resetCancel;
  // The sidebar: text first, then home, PDF, settings, video, help, about (their test order).
  Rect navText, navHome, navPDF, navSettings, navVideo, navHelp, navAbout;
  std::vector<Rect> actions;  // the rectangles of proActions, in order
  std::array<Rect, pdfToolTabCount> pdfToolTabs{};
  Rect helpViewport;
  // The targets of the current page (and PDF tool) in test order, the action button last.
  std::vector<HoverTarget> pageTargets;
};

// The six sidebar items other than the text item, in test order, with their pages and ids.
struct NavEntry {
  Rect r;
  Page page;
  int id;
};
std::array<NavEntry, 6> sidebarNavEntries(const LayoutSnapshot& s);

// First entry of rects that contains the point, or -1.
int firstHit(const std::vector<Rect>& rects, int32_t x, int32_t y);

int hoverAt(const LayoutSnapshot& s, int32_t x, int32_t y);

// The snapshot of the window's current layout globals (UI thread).
LayoutSnapshot captureLayout();
