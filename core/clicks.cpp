/*
 * Routes a left click in two stages over one LayoutSnapshot, and each stage returns at its first
 * match in a fixed order. proClickRoute passes the click on whenever the reset dialog is open or a
 * sidebar item is hit, so mainClickRoute alone decides those cases. Neither route reads or changes
 * any global state.
 */
#include "core/clicks.h"

namespace {
bool inToolTabs(const LayoutSnapshot& s, int32_t x, int32_t y) {
  for (const auto& r : s.pdfToolTabs)
    if (r.contains(x, y)) return true;
  return false;
}

// Overlapping targets resolve to the earliest in pageTargets. A miss gives the default MainClick,
// whose kind is None.
MainClick pageTarget(const LayoutSnapshot& s, int32_t x, int32_t y) {
  for (const auto& t : s.pageTargets)
    if (t.r.contains(x, y)) return {MainClickKind::PageTarget, {}, {}, t.id};
  return {};
}
}  // namespace

ProClick proClickRoute(const LayoutSnapshot& s, int32_t x, int32_t y) {
  // With the dialog open, every click goes on to mainClickRoute, which owns the confirm and cancel
  // buttons.
  if (s.resetModalOpen) return {};
  for (const auto& n : sidebarNavEntries(s))
    if (n.r.contains(x, y)) return {};
  if (s.navText.contains(x, y)) return {ProClickKind::ShowText};
  if (int i = firstHit(s.actions, x, y); i >= 0) return {ProClickKind::RunAction, i};
  if (s.page == Page::PDF && s.tool == PDFTool::OCR) {
    // On the OCR tool, a tool tab passes on only while OCR is idle, so the main route can switch
    // tools. Any other point is consumed, so the PDF page targets never act under OCR.
    if (!s.ocrBusy && inToolTabs(s, x, y)) return {};
    return {ProClickKind::Consume};
  }
  if (s.page == Page::Settings && s.settingsTab != 0) return {ProClickKind::Consume};
  return {};
}

MainClick mainClickRoute(const LayoutSnapshot& s, int32_t x, int32_t y) {
  if (s.resetModalOpen) {
    if (s.resetConfirm.contains(x, y)) return {MainClickKind::ResetConfirm};
    if (s.resetCancel.contains(x, y)) return {MainClickKind::ResetCancel};
    // The open dialog swallows everything else, the sidebar included.
    return {MainClickKind::Consume};
  }
  for (const auto& n : sidebarNavEntries(s))
    if (n.r.contains(x, y)) return {MainClickKind::SwitchPage, n.page};
  const Page p = s.page;
  if (p == Page::Video || p == Page::About) return pageTarget(s, x, y);
  if (p == Page::Help) return s.helpViewport.contains(x, y) ? pageTarget(s, x, y) : MainClick{};
  if (p == Page::Settings) return pageTarget(s, x, y);
  // Pages outside this chain, such as Text, and Home while converting give None.
  if (p != Page::PDF) return p == Page::Home && !s.converting ? pageTarget(s, x, y) : MainClick{};
  // The sidebar was tested first, so switching pages still works during a PDF job.
  if (s.pdfBusy) return {MainClickKind::Consume};
  for (int i = 0; i < pdfToolTabCount; ++i)
    if (s.pdfToolTabs[size_t(i)].contains(x, y)) return {MainClickKind::SwitchTool, Page::Home, pdfToolTabTools[size_t(i)]};
  return pageTarget(s, x, y);
}
