#pragma once
// Where a left click goes: first the professional route (the text item, click regions, the OCR
// tool and the non-general settings tabs), then, when it passes the click on, the main route
// (the reset dialog, the sidebar, then the page). Both are pure decisions over the one snapshot
// of the layout taken for the click; the window procedure carries them out.
#include <cstdint>
#include <string>

#include "core/hover.h"

enum class ProClickKind {
  PassOn,     // hand the click to the main procedure
  ShowText,   // currentPage = Page::Text, repaint
  RunAction,  // run proActions[action], repaint
  Consume,    // nothing happens
};
struct ProClick {
  ProClickKind kind{ProClickKind::PassOn};
  int action{-1};
  bool operator==(const ProClick&) const = default;
};
ProClick proClickRoute(const LayoutSnapshot& s, int32_t x, int32_t y);

enum class MainClickKind {
  None,          // no target: nothing changes
  Consume,       // swallowed (reset dialog open, PDF job running)
  ResetConfirm,  // reset the settings to their defaults and close the dialog
  ResetCancel,   // close the dialog
  SwitchPage,    // currentPage = page
  SwitchTool,    // pdfTool = tool (a PDF tool tab)
  PageTarget,    // the page's target with hover id `id`
};
struct MainClick {
  MainClickKind kind{MainClickKind::None};
  Page page{Page::Home};         // SwitchPage
  PDFTool tool{PDFTool::Images};  // SwitchTool
  int id{0};         // PageTarget
  bool operator==(const MainClick&) const = default;
};
MainClick mainClickRoute(const LayoutSnapshot& s, int32_t x, int32_t y);
