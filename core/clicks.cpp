#include "core/clicks.h"

namespace {
bool inToolTabs(const LayoutSnapshot& s, int32_t x, int32_t y) {
  for (const auto& r : s.pdfToolTabs)
    if (r.contains(x, y)) return true;
  return false;
}

MainClick pageTarget(const LayoutSnapshot& s, int32_t x, int32_t y) {
  for (const auto& t : s.pageTargets)
    if (t.r.contains(x, y)) return {MainClickKind::PageTarget, {}, {}, t.id};
  return {};
}
}  // namespace

ProClick proClickRoute(const LayoutSnapshot& s, int32_t x, int32_t y) {
  if (s.resetModalOpen) return {};
  for (const auto& n : sidebarNavEntries(s))
    if (n.r.contains(x, y)) return {};
  if (s.navText.contains(x, y)) return {ProClickKind::ShowText};
  if (int i = firstHit(s.actions, x, y); i >= 0) return {ProClickKind::RunAction, i};
  if (s.page == "pdf" && s.tool == "ocr") {
    if (!s.ocrBusy && inToolTabs(s, x, y)) return {};
    return {ProClickKind::Consume};
  }
  if (s.page == "settings" && s.settingsTab != 0) return {ProClickKind::Consume};
  return {};
}

MainClick mainClickRoute(const LayoutSnapshot& s, int32_t x, int32_t y) {
  if (s.resetModalOpen) {
    if (s.resetConfirm.contains(x, y)) return {MainClickKind::ResetConfirm};
    if (s.resetCancel.contains(x, y)) return {MainClickKind::ResetCancel};
    return {MainClickKind::Consume};
  }
  for (const auto& n : sidebarNavEntries(s))
    if (n.r.contains(x, y)) return {MainClickKind::SwitchPage, n.page};
  const std::string& p = s.page;
  if (p == "video" || p == "about") return pageTarget(s, x, y);
  if (p == "help") return s.helpViewport.contains(x, y) ? pageTarget(s, x, y) : MainClick{};
  if (p == "settings") return pageTarget(s, x, y);
  if (p != "pdf") return p == "home" && !s.converting ? pageTarget(s, x, y) : MainClick{};
  if (s.pdfBusy) return {MainClickKind::Consume};
  for (int i = 0; i < pdfToolTabCount; ++i)
    if (s.pdfToolTabs[size_t(i)].contains(x, y)) return {MainClickKind::SwitchTool, {}, pdfToolTabNames[size_t(i)]};
  return pageTarget(s, x, y);
}
