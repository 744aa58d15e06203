/*
 * Checks hoverAt, proClickRoute and mainClickRoute against a hand-built snapshot. Each table case
 * copies layout(page), sets the flags the case names and compares the result, printing the page
 * and point on failure. The rectangles place sidebar items 63 pixels apart, tool tabs 110 apart
 * and overlapping page targets. Each expected value can therefore be traced by hand.
 */
#include "core/hover.h"

#include <gtest/gtest.h>

#include "core/clicks.h"

namespace {
// A layout like a normal paint: sidebar at x 28..238, a page target and a click region.
LayoutSnapshot layout(Page page) {
  LayoutSnapshot s;
  s.page = page;
  s.tool = PDFTool::Images;
  // Rect is X, Y, W, H. navHome covers x 28 up to, but not including, 238 and y 36 to 92. The text
  // item sits at y 162, between PDF and settings.
  s.navHome = {28, 36, 210, 56};
  s.navPDF = {28, 99, 210, 56};
  s.navText = {28, 162, 210, 56};
  s.navSettings = {28, 225, 210, 56};
  s.navVideo = {28, 288, 210, 56};
  s.navHelp = {28, 351, 210, 56};
  s.navAbout = {28, 414, 210, 56};
  // The single click region, index 0, covers x 600..700 and y 600..640. It overlaps target 54
  // below.
  s.actions = {{600, 600, 100, 40}};
  s.resetConfirm = {700, 400, 100, 40};
  s.resetCancel = {820, 400, 100, 40};
  // Tab i starts at x 300+110i. Point 310 hits tab 0 (Images), 420 tab 1 (Office), 640 tab 3
  // (Compress), 750 tab 4 (Convert) and 860 tab 5 (Edit), as the cases expect.
  for (int i = 0; i < pdfToolTabCount; ++i) s.pdfToolTabs[size_t(i)] = {300 + 110 * i, 40, 100, 40};
  s.helpViewport = {266, 100, 800, 500};
  // Target 20 spans x 300..500 and y 200..250, and target 40 spans x 300..700 and y 200..280.
  // Point (310,210) lies in both, and the first listed, 20, wins. Point (600,250) lies only in
  // target 40.
  s.pageTargets = {{{300, 200, 200, 50}, 20}, {{300, 200, 400, 80}, 40}, {{600, 590, 200, 80}, 54}};
  return s;
}
}  // namespace

TEST(HoverAt, AreasInOrder) {
  struct Case {
    Page page;
    int x, y, want;
  } cases[] = {
      {Page::Home, 50, 170, hoverNavText},   {Page::PDF, 50, 170, hoverNavText},   {Page::About, 50, 170, hoverNavText},
      {Page::Home, 50, 40, hoverNavHome},    {Page::Home, 50, 100, hoverNavPDF},   {Page::Home, 50, 230, hoverNavSettings},
      {Page::Home, 50, 300, hoverNavVideo},  {Page::Home, 50, 360, hoverNavHelp},  {Page::Home, 50, 420, hoverNavAbout},
      {Page::Home, 238, 40, 0},              // right edge is outside
      {Page::Home, 310, 210, 20},            // two overlapping targets: the first wins
      {Page::Home, 600, 250, 40},
      {Page::Home, 650, 610, hoverClickRegion},  // the click region comes before the page target beneath
      {Page::PDF, 310, 50, hoverPDFTabImages}, {Page::PDF, 750, 50, hoverPDFTabConvert}, {Page::PDF, 860, 50, hoverPDFTabEdit}, {Page::PDF, 310, 210, 20},
      {Page::Text, 310, 210, 0},             // the text page has no targets of its own
      {Page::Settings, 310, 210, 20},
      {Page::Help, 310, 210, 20},            {Page::Help, 310, 610, 0},  // outside the help viewport
  };
  for (const auto& c : cases) EXPECT_EQ(hoverAt(layout(c.page), c.x, c.y), c.want) << codeOf(c.page) << " " << c.x << "," << c.y;
}

TEST(HoverAt, BusyStatesAndTheResetDialog) {
  auto pdf = layout(Page::PDF);
  pdf.pdfBusy = true;
  // With pdfBusy set, tab and target give 0. The sidebar, text item and region are still hot.
  EXPECT_EQ(hoverAt(pdf, 310, 50), 0);
  EXPECT_EQ(hoverAt(pdf, 310, 210), 0);
  EXPECT_EQ(hoverAt(pdf, 50, 40), hoverNavHome);
  EXPECT_EQ(hoverAt(pdf, 50, 170), hoverNavText);
  EXPECT_EQ(hoverAt(pdf, 650, 610), hoverClickRegion);

  auto ocr = layout(Page::PDF);
  ocr.tool = PDFTool::OCR;
  // Under OCR, a tool tab stays hot, here tab 1 at x 420, while page targets do not.
  EXPECT_EQ(hoverAt(ocr, 420, 50), hoverPDFTabOffice);
  EXPECT_EQ(hoverAt(ocr, 310, 210), 0);

  auto home = layout(Page::Home);
  home.converting = true;
  EXPECT_EQ(hoverAt(home, 310, 210), 0);
  EXPECT_EQ(hoverAt(home, 50, 170), hoverNavText);

  auto settings = layout(Page::Settings);
  settings.settingsTab = 2;
  EXPECT_EQ(hoverAt(settings, 310, 210), 0);

  auto modal = layout(Page::Home);
  modal.resetModalOpen = true;
  EXPECT_EQ(hoverAt(modal, 710, 410), hoverResetConfirm);
  EXPECT_EQ(hoverAt(modal, 830, 410), hoverResetCancel);
  // With the dialog open, sidebar items, the text item, the region and page targets all give 0.
  for (auto [x, y] : {std::pair{50, 40}, {50, 170}, {650, 610}, {310, 210}}) EXPECT_EQ(hoverAt(modal, x, y), 0);
}

TEST(ProClickRoute, Table) {
  using K = ProClickKind;
  struct Case {
    Page page;
    PDFTool tool;
    int tab;
    bool modal, ocrBusy;
    int x, y;
    ProClick want;
  } cases[] = {
      {Page::Home, PDFTool::Images, 0, false, false, 50, 40, {K::PassOn}},       // sidebar item: main procedure's
      {Page::Home, PDFTool::Images, 0, false, false, 50, 170, {K::ShowText}},
      {Page::PDF, PDFTool::Images, 0, false, false, 650, 610, {K::RunAction, 0}},
      {Page::Home, PDFTool::Images, 0, true, false, 50, 170, {K::PassOn}},       // dialog open: all to the main
      {Page::PDF, PDFTool::OCR, 0, false, false, 310, 50, {K::PassOn}},          // a tool tab on the OCR tool
      {Page::PDF, PDFTool::OCR, 0, false, true, 310, 50, {K::Consume}},          // ... not while OCR runs
      {Page::PDF, PDFTool::OCR, 0, false, false, 310, 210, {K::Consume}},
      {Page::PDF, PDFTool::OCR, 0, false, false, 650, 610, {K::RunAction, 0}},   // its buttons are regions
      {Page::Settings, PDFTool::Images, 1, false, false, 310, 210, {K::Consume}},
      {Page::Settings, PDFTool::Images, 1, false, false, 50, 40, {K::PassOn}},
      {Page::Settings, PDFTool::Images, 0, false, false, 310, 210, {K::PassOn}},
      {Page::Home, PDFTool::Images, 0, false, false, 310, 210, {K::PassOn}},
  };
  // The default-constructed ProClick carries action -1, so {K::PassOn} and {K::ShowText} match
  // only with -1. RunAction 0 names the only region.
  for (const auto& c : cases) {
    auto s = layout(c.page);
    s.tool = c.tool;
    s.settingsTab = c.tab;
    s.resetModalOpen = c.modal;
    s.ocrBusy = c.ocrBusy;
    EXPECT_EQ(proClickRoute(s, c.x, c.y), c.want) << codeOf(c.page) << " " << codeOf(c.tool) << " " << c.x << "," << c.y;
  }
}

TEST(MainClickRoute, Table) {
  using K = MainClickKind;
  struct Case {
    Page page;
    bool modal, converting, pdfBusy;
    int x, y;
    MainClick want;
  } cases[] = {
      {Page::Home, false, false, false, 50, 100, {K::SwitchPage, Page::PDF}},
      {Page::PDF, false, false, true, 50, 420, {K::SwitchPage, Page::About}},  // switching works during a job
      {Page::Text, false, false, false, 50, 230, {K::SwitchPage, Page::Settings}},
      {Page::Home, true, false, false, 50, 100, {K::Consume}},
      {Page::Home, true, false, false, 710, 410, {K::ResetConfirm}},
      {Page::Home, true, false, false, 830, 410, {K::ResetCancel}},
      {Page::Home, false, false, false, 310, 210, {K::PageTarget, {}, {}, 20}},
      {Page::Home, false, true, false, 310, 210, {K::None}},
      {Page::Text, false, false, false, 310, 210, {K::None}},
      {Page::PDF, false, false, false, 640, 50, {K::SwitchTool, {}, PDFTool::Compress}},
      {Page::PDF, false, false, false, 310, 210, {K::PageTarget, {}, {}, 20}},
      {Page::PDF, false, false, true, 640, 50, {K::Consume}},
      {Page::Help, false, false, false, 310, 610, {K::None}},
      {Page::Video, false, false, false, 1000, 1000, {K::None}},
  };
  // MainClick compares every field, so the empty braces stand for the defaults. For example,
  // SwitchTool expects page Home, which is what mainClickRoute fills in.
  for (const auto& c : cases) {
    auto s = layout(c.page);
    s.resetModalOpen = c.modal;
    s.converting = c.converting;
    s.pdfBusy = c.pdfBusy;
    EXPECT_EQ(mainClickRoute(s, c.x, c.y), c.want) << codeOf(c.page) << " " << c.x << "," << c.y;
  }
}
