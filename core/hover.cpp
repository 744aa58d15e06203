/*
 * Maps a client-area point to a hover id. captureLayout copies the rectangles and flags that the
 * painters left in globals into one snapshot. After that, hoverAt, firstHit and the click routes
 * read only the snapshot. pageTargets is filled only for the current page, and on the settings
 * page only for tab 0, so every other page's list stays empty. hoverAt tests the reset dialog
 * first, then the text item, click regions, the sidebar and finally the page's own targets.
 */
#include "core/hover.h"

#include "core/shared/settings.h"
#include "paint/settings_page.h"
#include "core/shared/window_state.h"
#include "paint/general.h"
#include "paint/about.h"
#include "paint/help.h"
#include "paint/home.h"
#include "text/ocr.h"
#include "paint/pdfpage.h"
#include "paint/video.h"
#include "paint/sidebar.h"
#include "text/filejob.h"

// The array order is the sidebar's test order. Each entry carries the page it switches to and its
// hover id.
std::array<NavEntry, 6> sidebarNavEntries(const LayoutSnapshot& s) {
  return {{{s.navHome, Page::Home, hoverNavHome},
           {s.navPDF, Page::PDF, hoverNavPDF},
           {s.navSettings, Page::Settings, hoverNavSettings},
           {s.navVideo, Page::Video, hoverNavVideo},
           {s.navHelp, Page::Help, hoverNavHelp},
           {s.navAbout, Page::About, hoverNavAbout}}};
}

// Returns the index, not an id: the click route uses it to run proActions[i]. An empty vector
// gives -1.
int firstHit(const std::vector<Rect>& rects, int32_t x, int32_t y) {
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i].contains(x, y)) return int(i);
  return -1;
}

namespace {
// Zero on a miss matches hoverAt's "nothing hot".
int firstTarget(const std::vector<HoverTarget>& targets, int32_t x, int32_t y) {
  for (const auto& t : targets)
    if (t.r.contains(x, y)) return t.id;
  return 0;
}

int pdfPageHover(const LayoutSnapshot& s, int32_t x, int32_t y) {
  // While a PDF job runs, neither tabs nor targets are hot. The sidebar and click regions were
  // already tested by hoverAt.
  if (s.pdfBusy) return 0;
  for (int i = 0; i < pdfToolTabCount; ++i)
    if (s.pdfToolTabs[size_t(i)].contains(x, y)) return pdfToolTabHoverIDs[size_t(i)];
  // The OCR tool's buttons and its own tab are click regions.
  if (s.tool == PDFTool::OCR) return 0;
  return firstTarget(s.pageTargets, x, y);
}
}  // namespace

int hoverAt(const LayoutSnapshot& s, int32_t x, int32_t y) {
  if (s.resetModalOpen) {
    if (s.resetConfirm.contains(x, y)) return hoverResetConfirm;
    if (s.resetCancel.contains(x, y)) return hoverResetCancel;
    return 0;
  }
  // Click regions are tested before the sidebar and page targets, so a region lying over a page
  // target wins.
  if (s.navText.contains(x, y)) return hoverNavText;
  if (firstHit(s.actions, x, y) >= 0) return hoverClickRegion;
  for (const auto& n : sidebarNavEntries(s))
    if (n.r.contains(x, y)) return n.id;
  const Page p = s.page;
  if (p == Page::Video || p == Page::About) return firstTarget(s.pageTargets, x, y);
  if (p == Page::Help) return s.helpViewport.contains(x, y) ? firstTarget(s.pageTargets, x, y) : 0;
  // Other settings tabs are handled by the professional click route, so nothing of theirs is hot
  // here.
  if (p == Page::Settings) return s.settingsTab == 0 ? firstTarget(s.pageTargets, x, y) : 0;
  if (p == Page::PDF) return pdfPageHover(s, x, y);
  if (p == Page::Home) return s.converting ? 0 : firstTarget(s.pageTargets, x, y);
  return 0;
}

LayoutSnapshot captureLayout() {
  LayoutSnapshot s;
  s.page = currentPage;
  s.tool = pdfTool;
  s.converting = converting;
  s.pdfBusy = pdfBusy;
  s.ocrBusy = ocrBusy;
  s.navText = navTextRect;
  s.navHome = navHomeRect;
  s.navPDF = navPDFRect;
  s.navSettings = navSettingsRect;
  s.navVideo = navVideoRect;
  s.navHelp = navHelpRect;
  s.navAbout = navAboutRect;
  s.actions.reserve(proActions.size());
  for (const auto& a : proActions) s.actions.push_back(a.r);
  // The home targets depend on whether a file is selected.
  if (s.page == Page::Home) s.pageTargets = homeHoverTargets(!selectedFile.empty());
  if (s.page == Page::About) s.pageTargets = aboutHoverTargets();
  if (s.page == Page::Video) s.pageTargets = videoHoverTargets();
  if (s.page == Page::Help) {
    s.helpViewport = helpViewportRect;
    s.pageTargets = helpHoverTargets();
  }
  if (s.page == Page::PDF) {
    s.pdfToolTabs = pdfToolTabRects();
    s.pageTargets = pdfPageTargets();
  }
  // The settings page and its reset dialog.
  s.settingsTab = settingsTab;
  s.resetModalOpen = resetModalOpen;
  s.resetConfirm = resetConfirmRect;
  s.resetCancel = resetCancelRect;
  // Filled only for tab 0, which matches hoverAt's test on settingsTab.
  if (s.page == Page::Settings && s.settingsTab == 0) s.pageTargets = generalHoverTargets();
  return s;
}
