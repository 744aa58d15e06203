#include "core/hover.h"

#include <gtest/gtest.h>

#include "core/clicks.h"

namespace {
// A layout like a normal paint: sidebar at x 28..238, a page target and a click region.
LayoutSnapshot layout(std::string page) {
  LayoutSnapshot s;
  s.page = std::move(page);
  s.tool = "images";
  s.navHome = {28, 36, 210, 56};
  s.navPDF = {28, 99, 210, 56};
  s.navText = {28, 162, 210, 56};
  s.navSettings = {28, 225, 210, 56};
  s.navVideo = {28, 288, 210, 56};
  s.navHelp = {28, 351, 210, 56};
  s.navAbout = {28, 414, 210, 56};
  s.actions = {{600, 600, 100, 40}};
  s.resetConfirm = {700, 400, 100, 40};
  s.resetCancel = {820, 400, 100, 40};
  for (int i = 0; i < pdfToolTabCount; ++i) s.pdfToolTabs[size_t(i)] = {300 + 110 * i, 40, 100, 40};
  s.helpViewport = {266, 100, 800, 500};
  s.pageTargets = {{{300, 200, 200, 50}, 20}, {{300, 200, 400, 80}, 40}, {{600, 590, 200, 80}, 54}};
  return s;
}
}  // namespace

TEST(HoverAt, AreasInOrder) {
  struct Case {
    const char* page;
    int x, y, want;
  } cases[] = {
      {"home", 50, 170, hoverNavText},   {"pdf", 50, 170, hoverNavText},   {"about", 50, 170, hoverNavText},
      {"home", 50, 40, hoverNavHome},    {"home", 50, 100, hoverNavPDF},   {"home", 50, 230, hoverNavSettings},
      {"home", 50, 300, hoverNavVideo},  {"home", 50, 360, hoverNavHelp},  {"home", 50, 420, hoverNavAbout},
      {"home", 238, 40, 0},              // right edge is outside
      {"home", 310, 210, 20},            // two overlapping targets: the first wins
      {"home", 600, 250, 40},
      {"home", 650, 610, hoverClickRegion},  // the click region comes before the page target beneath
      {"pdf", 310, 50, hoverPDFTabImages}, {"pdf", 750, 50, hoverPDFTabConvert}, {"pdf", 860, 50, hoverPDFTabEdit}, {"pdf", 310, 210, 20},
      {"text", 310, 210, 0},             // the text page has no targets of its own
      {"settings", 310, 210, 20},
      {"help", 310, 210, 20},            {"help", 310, 610, 0},  // outside the help viewport
      {"unknown", 310, 210, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(hoverAt(layout(c.page), c.x, c.y), c.want) << c.page << " " << c.x << "," << c.y;
}

TEST(HoverAt, BusyStatesAndTheResetDialog) {
  auto pdf = layout("pdf");
  pdf.pdfBusy = true;
  EXPECT_EQ(hoverAt(pdf, 310, 50), 0);
  EXPECT_EQ(hoverAt(pdf, 310, 210), 0);
  EXPECT_EQ(hoverAt(pdf, 50, 40), hoverNavHome);
  EXPECT_EQ(hoverAt(pdf, 50, 170), hoverNavText);
  EXPECT_EQ(hoverAt(pdf, 650, 610), hoverClickRegion);

  auto ocr = layout("pdf");
  ocr.tool = "ocr";
  EXPECT_EQ(hoverAt(ocr, 420, 50), hoverPDFTabOffice);
  EXPECT_EQ(hoverAt(ocr, 310, 210), 0);

  auto home = layout("home");
  home.converting = true;
  EXPECT_EQ(hoverAt(home, 310, 210), 0);
  EXPECT_EQ(hoverAt(home, 50, 170), hoverNavText);

  auto settings = layout("settings");
  settings.settingsTab = 2;
  EXPECT_EQ(hoverAt(settings, 310, 210), 0);

  auto modal = layout("home");
  modal.resetModalOpen = true;
  EXPECT_EQ(hoverAt(modal, 710, 410), hoverResetConfirm);
  EXPECT_EQ(hoverAt(modal, 830, 410), hoverResetCancel);
  for (auto [x, y] : {std::pair{50, 40}, {50, 170}, {650, 610}, {310, 210}}) EXPECT_EQ(hoverAt(modal, x, y), 0);
}

TEST(ProClickRoute, Table) {
  using K = ProClickKind;
  struct Case {
    const char* page;
    const char* tool;
    int tab;
    bool modal, ocrBusy;
    int x, y;
    ProClick want;
  } cases[] = {
      {"home", "images", 0, false, false, 50, 40, {K::PassOn}},       // sidebar item: main procedure's
      {"home", "images", 0, false, false, 50, 170, {K::ShowText}},
      {"pdf", "images", 0, false, false, 650, 610, {K::RunAction, 0}},
      {"home", "images", 0, true, false, 50, 170, {K::PassOn}},       // dialog open: all to the main
      {"pdf", "ocr", 0, false, false, 310, 50, {K::PassOn}},          // a tool tab on the OCR tool
      {"pdf", "ocr", 0, false, true, 310, 50, {K::Consume}},          // ... not while OCR runs
      {"pdf", "ocr", 0, false, false, 310, 210, {K::Consume}},
      {"pdf", "ocr", 0, false, false, 650, 610, {K::RunAction, 0}},   // its buttons are regions
      {"settings", "images", 1, false, false, 310, 210, {K::Consume}},
      {"settings", "images", 1, false, false, 50, 40, {K::PassOn}},
      {"settings", "images", 0, false, false, 310, 210, {K::PassOn}},
      {"home", "images", 0, false, false, 310, 210, {K::PassOn}},
  };
  for (const auto& c : cases) {
    auto s = layout(c.page);
    s.tool = c.tool;
    s.settingsTab = c.tab;
    s.resetModalOpen = c.modal;
    s.ocrBusy = c.ocrBusy;
    EXPECT_EQ(proClickRoute(s, c.x, c.y), c.want) << c.page << " " << c.tool << " " << c.x << "," << c.y;
  }
}

TEST(MainClickRoute, Table) {
  using K = MainClickKind;
  struct Case {
    const char* page;
    bool modal, converting, pdfBusy;
    int x, y;
    MainClick want;
  } cases[] = {
      {"home", false, false, false, 50, 100, {K::SwitchPage, "pdf"}},
      {"pdf", false, false, true, 50, 420, {K::SwitchPage, "about"}},  // switching works during a job
      {"text", false, false, false, 50, 230, {K::SwitchPage, "settings"}},
      {"home", true, false, false, 50, 100, {K::Consume}},
      {"home", true, false, false, 710, 410, {K::ResetConfirm}},
      {"home", true, false, false, 830, 410, {K::ResetCancel}},
      {"home", false, false, false, 310, 210, {K::PageTarget, {}, {}, 20}},
      {"home", false, true, false, 310, 210, {K::None}},
      {"text", false, false, false, 310, 210, {K::None}},
      {"pdf", false, false, false, 640, 50, {K::SwitchTool, {}, "compress"}},
      {"pdf", false, false, false, 310, 210, {K::PageTarget, {}, {}, 20}},
      {"pdf", false, false, true, 640, 50, {K::Consume}},
      {"help", false, false, false, 310, 610, {K::None}},
      {"video", false, false, false, 1000, 1000, {K::None}},
  };
  for (const auto& c : cases) {
    auto s = layout(c.page);
    s.resetModalOpen = c.modal;
    s.converting = c.converting;
    s.pdfBusy = c.pdfBusy;
    EXPECT_EQ(mainClickRoute(s, c.x, c.y), c.want) << c.page << " " << c.x << "," << c.y;
  }
}
