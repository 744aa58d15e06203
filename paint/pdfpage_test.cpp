#include "paint/pdfpage.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/endpoints.h"
#include "core/base/utf.h"
#include "core/base/work.h"
#include "core/clicks.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/window_state.h"
#include "core/shared/wording.h"
#include "paint/layout.h"
#include "paint/pdftools.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "pdf/merge_model.h"
#include "pdf/services/ilove.h"
#include "tests/fake_window.h"

namespace {

TEST(PDFPageLayout, TabGridByWidth) {
  struct Case {
    int w, columns, tabW, rows;
    int convertRow, ocrRow, ocrColumn;
  } cases[] = {
      {1000, 4, 243, 2, 1, 1, 2},  // convert, edit and OCR in the second row
      {949, 3, 310, 3, 1, 2, 0},   // OCR alone in the third row
      {950, 4, 230, 2, 1, 1, 2},
      {1539, 4, 378, 2, 1, 1, 2},
      {1540, 7, 212, 1, 0, 0, 6},
  };
  for (const Case& c : cases) {
    const PDFTabGrid g = pdfTabGrid(100, 50, c.w);
    EXPECT_EQ(g.columns, c.columns) << c.w;
    EXPECT_EQ(g.tabW, c.tabW) << c.w;
    EXPECT_EQ(g.rows, c.rows) << c.w;
    const int pitch = c.tabW + 9;
    EXPECT_EQ(g.tabs[4], (Rect{100 + (4 % c.columns) * pitch, 50 + 71 * c.convertRow, c.tabW, 62})) << c.w;
    EXPECT_EQ(g.tabs[6], (Rect{100 + c.ocrColumn * pitch, 50 + 71 * c.ocrRow, c.tabW, 62})) << c.w;
    EXPECT_EQ(g.tabs[0], (Rect{100, 50, c.tabW, 62})) << c.w;
  }
  // Kept to two rows, a narrow grid takes four columns; a wide one is as it was.
  EXPECT_EQ(pdfTabGrid(100, 50, 760, true).columns, 4);
  EXPECT_EQ(pdfTabGrid(100, 50, 760, true).tabW, 183);
  EXPECT_EQ(pdfTabGrid(100, 50, 760, true).rows, 2);
  EXPECT_EQ(pdfTabGrid(100, 50, 1540, true).columns, 7);
  // A narrow tab takes the small icon and gives its words the room.
  const PDFTabParts wide = pdfTabParts({100, 50, 247, 62}), narrow = pdfTabParts({100, 50, 183, 62});
  EXPECT_EQ(wide.icon, (Rect{114, 60, 42, 42}));
  EXPECT_EQ(wide.title, (Rect{168, 56, 169, 22}));
  EXPECT_EQ(narrow.icon, (Rect{110, 65, 32, 32}));
  EXPECT_EQ(narrow.title, (Rect{146, 56, 133, 22}));
  EXPECT_EQ(narrow.subtitle, (Rect{146, 79, 133, 17}));
  EXPECT_FALSE(narrow.wrap);
  // The least window's tabs keep "PDFdan matn olish" (133 pixels as measured) on one line.
  const FrameGeometry least = frameGeometry(1034, 661);
  const int leastTabW = pdfPageLayout(least.page.X, least.page.Y, least.page.W, least.page.H, true, true).grid.tabW;
  EXPECT_FALSE(pdfTabParts({0, 0, leastTabW, 62}, 114, 133).titleWrap) << leastTabW;
  // A subtitle too long for its line ("Matnni almashtirish va o‘chirish") takes two below the
  // title, inside the tab; one that fits leaves the tab as it was.
  const Rect tab{100, 50, 183, 62};
  EXPECT_EQ(pdfTabParts(tab, 125).subtitle, narrow.subtitle);
  const PDFTabParts two = pdfTabParts(tab, 180);
  EXPECT_TRUE(two.wrap);
  EXPECT_GE(two.subtitle.H, 2 * 16);
  EXPECT_GE(two.title.H, 20);
  EXPECT_LE(two.title.Y + two.title.H, two.subtitle.Y);
  EXPECT_LE(two.subtitle.Y + two.subtitle.H, tab.Y + tab.H - 4);
  EXPECT_GE(two.title.Y, tab.Y + 4);
  // A title too long for its line ("PDFdan matn olish") takes two above the subtitle's one.
  EXPECT_FALSE(pdfTabParts(tab, 120, 133).titleWrap);
  const PDFTabParts title = pdfTabParts(tab, 120, 140);
  EXPECT_TRUE(title.titleWrap);
  EXPECT_FALSE(title.wrap);
  EXPECT_GE(title.title.H, 2 * 20);
  EXPECT_GE(title.subtitle.H, 16);
  EXPECT_LE(title.title.Y + title.title.H, title.subtitle.Y);
  EXPECT_LE(title.subtitle.Y + title.subtitle.H, tab.Y + tab.H - 4);
  EXPECT_GE(title.title.Y, tab.Y + 2);
}

TEST(PDFPageLayout, WorkAreaAndSplit) {
  // 1000 wide, normal: two rows of tabs, the work area 18 under them; workspace 662, panel 320.
  PDFPageLayout n = pdfPageLayout(100, 50, 1000, 800, false, false);
  EXPECT_EQ(n.work, (Rect{100, 50 + 18 + 142 - 9, 1000, 800 - 151}));
  EXPECT_EQ(n.workspace, (Rect{100, 201, 662, 649}));
  EXPECT_EQ(n.panel, (Rect{100 + 662 + 18, 201, 320, 649}));
  // 760 wide, tight: three rows, 12 under them; workspace min(760 − 280 − 14, 486) = 466.
  PDFPageLayout t = pdfPageLayout(0, 0, 760, 696, true, true);
  EXPECT_EQ(t.grid.columns, 3);
  EXPECT_EQ(t.work.Y, 12 + 213 - 9);
  EXPECT_EQ(t.workspace.W, 466);
  EXPECT_EQ(t.panel, (Rect{466 + 14, 216, 280, 696 - 216}));
  // A page where three rows would leave the tools under 480 pixels keeps the tabs to two.
  PDFPageLayout low = pdfPageLayout(0, 0, 760, 695, true, true);
  EXPECT_EQ(low.grid.columns, 4);
  EXPECT_EQ(low.work, (Rect{0, 12 + 142 - 9, 760, 695 - 145}));
  // Compact but not tight: the ratio and the least panel of the normal layout, the gap 14.
  PDFPageLayout c = pdfPageLayout(0, 0, 1200, 600, true, false);
  EXPECT_EQ(c.workspace.W, std::min(1200 - 320 - 14, int(1200 * 0.67)));
  EXPECT_EQ(c.panel.X, c.workspace.W + 14);
  // The workspace never falls under 420 pixels.
  EXPECT_EQ(pdfPageLayout(0, 0, 600, 600, true, true).workspace.W, 420);
}

TEST(PDFPageLayout, ProcessPanel) {
  const PDFProcessLayout n = pdfProcessLayout(0, 0, 320, 700, false);
  EXPECT_EQ(n.title, (Point{18, 18}));
  EXPECT_EQ(n.button, (Rect{18, 630, 284, 50}));
  EXPECT_EQ(n.summary, (Rect{18, 504, 284, 112}));
  EXPECT_EQ(n.summary.Y + n.summary.H, n.button.Y - 14) << "the box ends 14 pixels above the button";
  EXPECT_EQ(n.timeline, (Rect{18, 76, 284, 700 - 112 - 18 - 156}));
  EXPECT_EQ(n.toolIcon, (Point{36, 588 + 30 - 80}));
  EXPECT_EQ(n.summaryLine, (Rect{96, 520, 194, 22}));
  EXPECT_EQ(n.status, (Rect{96, 546, 194, 60}));

  const PDFProcessLayout c = pdfProcessLayout(10, 20, 280, 560, true);
  EXPECT_EQ(c.button, (Rect{24, 510, 252, 50}));
  EXPECT_EQ(c.summary, (Rect{24, 484 - 84, 252, 96}));
  EXPECT_EQ(c.timeline, (Rect{24, 20 + 14 + 58, 252, 294}));
  EXPECT_EQ(c.status.H, 44);
  // At least 250 high where that leaves the summary box alone ...
  EXPECT_EQ(pdfProcessLayout(0, 0, 280, 516, true).timeline.H, 250);
  // ... and in a lower panel no more than the room above the box, or none at all.
  const PDFProcessLayout low = pdfProcessLayout(0, 0, 280, 430, true);
  EXPECT_EQ(low.timeline.H, 430 - 96 - 84 - 14 - 72);
  EXPECT_LE(low.timeline.Y + low.timeline.H, low.summary.Y - 14);
  EXPECT_EQ(pdfProcessLayout(0, 0, 280, 200, true).timeline.H, 0);

  // At 1040 × 690 the panel is 266 × 501: a summary line too long for its line ("Bitta umumiy
  // PDF • 0 ta rasm") takes two inside the box, the status under them; one that fits stays.
  const PDFProcessLayout small = pdfProcessLayout(0, 0, 266, 501, true);
  EXPECT_FALSE(small.summaryWrap);
  EXPECT_EQ(pdfProcessLayout(0, 0, 266, 501, true, small.summaryLine.W).summaryLine, small.summaryLine);
  const PDFProcessLayout two = pdfProcessLayout(0, 0, 266, 501, true, small.summaryLine.W + 60);
  EXPECT_TRUE(two.summaryWrap);
  EXPECT_GE(two.summaryLine.H, 2 * 20);
  EXPECT_GE(two.summaryLine.Y, two.summary.Y + 8);
  EXPECT_LE(two.summaryLine.Y + two.summaryLine.H, two.status.Y);
  EXPECT_GE(two.status.H, 2 * 16);
  EXPECT_LE(two.status.Y + two.status.H, two.summary.Y + two.summary.H - 4);
  EXPECT_EQ(pdfProcessLayout(0, 0, 320, 700, false, 300).status.H, 48);
  // The block title ("Rasmlar → PDF jarayoni") takes two lines only in the tight layout, which
  // leaves out the subtitle; they end above the timeline.
  EXPECT_EQ(pdfProcessTitleLines(200, 182, true), 2);
  EXPECT_EQ(pdfProcessTitleLines(200, 182, false), 1);
  EXPECT_EQ(pdfProcessTitleLines(180, 182, true), 1);
  EXPECT_LE(small.title.Y + 2 * 24, small.timeline.Y);
}

TEST(PDFPageLayout, Timeline) {
  const PDFTimelineLayout tall = pdfTimelineLayout(10, 100, 284, 414, 50);
  EXPECT_EQ(tall.track, (Rect{24, 116, 200, 12}));
  EXPECT_EQ(tall.barW, 100);
  EXPECT_EQ(tall.percent, (Rect{10 + 284 - 62, 108, 48, 28}));
  EXPECT_EQ(tall.stepH, 92);  // (414 − 78)/3 = 112, at most 92
  EXPECT_EQ(tall.steps[0], (Rect{24, 144, 256, 92}));
  EXPECT_EQ(tall.steps[1].Y, 100 + 92 + 54);
  EXPECT_EQ(tall.steps[2].Y, 100 + 2 * 92 + 64);
  const PDFTimelineLayout low = pdfTimelineLayout(0, 0, 284, 250, 0);
  EXPECT_EQ(low.stepH, 58);  // 57, at least 58
  EXPECT_EQ(low.barW, 0);
  EXPECT_EQ(pdfTimelineLayout(0, 0, 284, 300, 100).stepH, 74);
  EXPECT_EQ(pdfTimelineLayout(0, 0, 284, 300, 100).barW, 200);
  // A timeline shortened by a low panel shrinks its steps so that they stay inside it; the
  // state lines go first, then the steps.
  const PDFTimelineLayout shrunk = pdfTimelineLayout(0, 0, 284, 234, 0);
  EXPECT_EQ(shrunk.stepH, 52);
  EXPECT_TRUE(shrunk.showSteps);
  EXPECT_LE(shrunk.steps[2].Y + shrunk.steps[2].H, 234);
  EXPECT_FALSE(pdfStepLook(1, 0, false, 0, 52, "").stateLine);
  EXPECT_TRUE(pdfStepLook(1, 0, false, 0, 58, "").stateLine);
  // Shrunk further, a step keeps its title line, centred, beside a small icon; under 26
  // pixels the steps go.
  const PDFTimelineLayout line = pdfTimelineLayout(0, 0, 284, 164, 0);
  EXPECT_EQ(line.stepH, 28);
  EXPECT_TRUE(line.showSteps);
  EXPECT_LE(line.steps[2].Y + line.steps[2].H, 164);
  // A step title too long for its line ("PDF fayl(lar)ni yaratish" in a 210-pixel step) takes
  // two, centred; the state line stays only under them in a step tall enough.
  struct StepCase {
    int stepH, titleW;
    bool wrap, stateLine;
  };
  const StepCase stepCases[] = {
      {52, 120, false, false}, {52, 160, true, false}, {58, 160, true, false}, {76, 160, true, true},
      {92, 124, false, true},  {28, 160, false, false},
  };
  for (const StepCase& c : stepCases) {
    const PDFStepLook s = pdfStepLook(2, 0, false, 0, c.stepH, "", c.titleW, 210);
    const int room = pdfStepTitleW(pdfStepLook(2, 0, false, 0, c.stepH, ""), 210);
    EXPECT_EQ(pdfStepTitleW(s, 210), room) << c.stepH;
    EXPECT_EQ(s.titleWrap, c.titleW > room && c.stepH >= 44) << c.stepH;
    EXPECT_EQ(s.titleWrap, c.wrap) << c.stepH << " " << c.titleW;
    EXPECT_EQ(s.stateLine, c.stateLine) << c.stepH << " " << c.titleW;
    if (!c.wrap) continue;
    EXPECT_GE(s.titleH, 2 * 20);
    EXPECT_GE(s.titleY, 4);
    EXPECT_LE(s.titleY + s.titleH, c.stepH - 4);
    if (s.stateLine) {
      EXPECT_GE(s.stateY, s.titleY + s.titleH);
      EXPECT_LE(s.stateY + 18, c.stepH - 4);
    }
  }
  const PDFStepLook l28 = pdfStepLook(1, 0, false, 0, 28, "");
  EXPECT_EQ(l28.titleY, 3);
  EXPECT_EQ(l28.iconBox, 26);
  EXPECT_EQ(l28.iconSize, 20);
  EXPECT_EQ(l28.titleX, 48);
  EXPECT_EQ(pdfStepLook(1, 0, false, 0, 52, "").titleY, 15);
  EXPECT_EQ(pdfStepLook(1, 0, false, 0, 58, "").titleY, 12) << "with its state line, as it was";
  EXPECT_FALSE(pdfTimelineLayout(0, 0, 284, 155, 0).showSteps);
  EXPECT_TRUE(pdfTimelineLayout(0, 0, 284, 250, 0).showSteps);
}

TEST(PDFPageLabels, SmallHelpersAndAccents) {
  for (auto [level, want] : {std::pair{Compression::Low, "Yengil"}, {Compression::Extreme, "Maksimal"},
                             {Compression::Recommended, "Tavsiya etilgan"}})
    EXPECT_EQ(compressionLevelLabel(level), want) << codeOf(level);
  struct Case {
    PDFTool tool;
    Color accent;
  } cases[] = {{PDFTool::Images, rgb(13, 148, 136)},  {PDFTool::Office, rgb(37, 99, 235)},  {PDFTool::Merge, rgb(8, 145, 178)},
               {PDFTool::Compress, rgb(234, 88, 12)}, {PDFTool::Convert, rgb(124, 58, 237)}, {PDFTool::Edit, rgb(219, 39, 119)},
               {PDFTool::OCR, rgb(13, 148, 136)}};
  for (const auto& c : cases) EXPECT_EQ(pdfProcessAccentFor(c.tool), c.accent) << codeOf(c.tool);
  // The tab table holds every tool once, in tab order, with its rectangle and id.
  const auto& tabs = pdfToolTabTable();
  for (int i = 0; i < pdfToolTabCount; ++i) {
    EXPECT_EQ(tabs[size_t(i)].tool, pdfToolTabTools[size_t(i)]);
    EXPECT_EQ(tabs[size_t(i)].hoverID, pdfToolTabHoverIDs[size_t(i)]);
  }
  EXPECT_EQ(tabs[6].tool, PDFTool::OCR);
  EXPECT_EQ(tabs[6].hoverID, hoverClickRegion);
  EXPECT_EQ(tabs[6].rect, &pdfTabOCRRect);
  EXPECT_EQ(tabs[5].subtitle, "Matnni almashtirish va o‘chirish");
}

TEST(PDFPageLabels, TitlesAndSteps) {
  EXPECT_EQ(pdfProcessTitle(PDFTool::Convert, "Word").subtitle, "PDF fayllarini Word formatiga aylantirish");
  EXPECT_EQ(pdfProcessTitle(PDFTool::Merge, "JPG").title, "PDF birlashtirish jarayoni");
  EXPECT_EQ(pdfProcessTitle(PDFTool::Images, "JPG").title, "Rasmlar → PDF jarayoni");
  EXPECT_EQ(pdfStepLabels(PDFTool::Convert, "PowerPoint")[1], "PDF → PowerPoint");
  EXPECT_EQ(pdfStepLabels(PDFTool::Edit, "JPG")[0], "PDF faylini tayyorlash");
  EXPECT_EQ(pdfStepLabels(PDFTool::Images, "JPG")[1], "PDF fayl(lar)ni yaratish");
  EXPECT_EQ(pdfStepLabels(PDFTool::Office, "JPG")[2], "Natijani tayyorlash / saqlash");
}

TEST(PDFPageLabels, StepStateTextIsCutWithoutSplittingALetter) {
  const std::string sixty(60, 'a');
  EXPECT_EQ(stepStateText(sixty), sixty);
  EXPECT_EQ(stepStateText(sixty + "b"), std::string(57, 'a') + "...");
  EXPECT_EQ(stepStateText(""), "");
  // "‘" is three bytes: at 56..58 the cut at 57 would split it, so it goes whole.
  const std::string split = std::string(56, 'a') + "‘" + std::string(10, 'b');
  EXPECT_EQ(stepStateText(split), std::string(56, 'a') + "...");
  // Ending exactly at 57 keeps it.
  const std::string whole = std::string(54, 'a') + "‘" + std::string(10, 'b');
  EXPECT_EQ(stepStateText(whole), std::string(54, 'a') + "‘...");
  for (const std::string& s : {split, whole, std::string(70, 'x')}) EXPECT_TRUE(isValidUTF8(stepStateText(s)));
}

TEST(PDFPageLooks, StepsDuringAMergeAndAfterACompression) {
  const Color a = pdfProcessAccentFor(PDFTool::Merge);
  const PDFStepLook s1 = pdfStepLook(1, 2, true, a, 92, "Birlashtirish serveriga yuklanmoqda (1/2)...");
  const PDFStepLook s2 = pdfStepLook(2, 2, true, a, 92, "Birlashtirish serveriga yuklanmoqda (1/2)...");
  const PDFStepLook s3 = pdfStepLook(3, 2, true, a, 92, "x");
  EXPECT_EQ(s1.state, "Kutilmoqda");
  EXPECT_EQ(s2.state, "Birlashtirish serveriga yuklanmoqda (1/2)...");
  EXPECT_EQ(s2.border, a);
  EXPECT_EQ(s1.border, blendColor(a, colorWhite, 0.42));
  EXPECT_EQ(s3.state, "Kutilmoqda");
  EXPECT_EQ(s3.fill, colorWhite);
  EXPECT_EQ(s3.title, rgb(73, 94, 123));
  EXPECT_EQ(pdfStepLook(2, 2, true, a, 92, std::string(61, 'z')).state, std::string(57, 'z') + "...");
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(pdfStepLook(k, 3, false, a, 92, "s").state, "Bajarildi");
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(pdfStepLook(k, 0, false, a, 92, "s").state, "Kutilmoqda");
  EXPECT_EQ(pdfStepLook(1, 0, false, a, 75, "").iconBox, 38);
  EXPECT_EQ(pdfStepLook(1, 0, false, a, 75, "").titleX, 64);
  EXPECT_EQ(pdfStepLook(1, 0, false, a, 76, "").iconSize, 40);
}

PDFPanelState state(PDFTool tool) {
  PDFPanelState s;
  s.tool = tool;
  s.imageMode = s.officeMode = PDFMode::Combined;
  s.level = Compression::Recommended;
  s.target = ConvertTarget::JPG;
  return s;
}

TEST(PDFPageLooks, MainButtonSaysSaveExactlyWhenItSaves) {
  setEndpointOverrides({{"ilove.token", "t"}});  // every tool can run
  struct Case {
    const char* name;
    PDFPanelState s;
    PDFAction action;
    const char* label;
  };
  auto with = [](PDFTool tool, auto f) {
    PDFPanelState s = state(tool);
    f(s);
    return s;
  };
  const auto none = [](PDFPanelState&) {};
  const Case cases[] = {
      {"images idle", state(PDFTool::Images), PDFAction::StartImages, "PDF qilish"},
      {"images combined result", with(PDFTool::Images, [](auto& s) { s.imageCombined = true; }), PDFAction::SaveImageCombined,
       "PDFni saqlash"},
      {"images separate results", with(PDFTool::Images, [](auto& s) { s.imageMode = PDFMode::Separate; s.imageSeparate = true; }),
       PDFAction::SaveImageSeparate, "PDFlarni saqlash"},
      // A combined result left over while the mode is "separate": the click starts a job, so the
      // label does not offer to save.
      {"images combined result, separate mode",
       with(PDFTool::Images, [](auto& s) { s.imageMode = PDFMode::Separate; s.imageCombined = true; }), PDFAction::StartImages,
       "PDF qilish"},
      {"images separate results, combined mode", with(PDFTool::Images, [](auto& s) { s.imageSeparate = true; }),
       PDFAction::StartImages, "PDF qilish"},
      {"office combined", with(PDFTool::Office, [](auto& s) { s.officeCombined = true; }), PDFAction::SaveOfficeCombined,
       "PDFni saqlash"},
      {"office combined, separate mode", with(PDFTool::Office, [](auto& s) { s.officeMode = PDFMode::Separate; s.officeCombined = true; }),
       PDFAction::StartOffice, "PDF qilish"},
      {"office separate", with(PDFTool::Office, [](auto& s) { s.officeMode = PDFMode::Separate; s.officeSeparate = true; }),
       PDFAction::SaveOfficeSeparate, "PDFlarni saqlash"},
      {"merge idle", state(PDFTool::Merge), PDFAction::StartMerge, "PDFlarni birlashtirish"},
      {"merge result", with(PDFTool::Merge, [](auto& s) { s.merged = true; }), PDFAction::SaveMerge, "PDFni saqlash"},
      {"compress idle", state(PDFTool::Compress), PDFAction::StartCompress, "PDF hajmini kichraytirish"},
      {"compress results", with(PDFTool::Compress, [](auto& s) { s.compressResults = 2; }), PDFAction::SaveCompress,
       "Natijalarni saqlash"},
      {"convert idle", with(PDFTool::Convert, [](auto& s) { s.target = ConvertTarget::Excel; }), PDFAction::StartConvert,
       "Excel formatiga aylantirish"},
      {"convert results", with(PDFTool::Convert, [](auto& s) { s.convertResults = 1; }), PDFAction::SaveConvert,
       "Natijalarni saqlash"},
      {"edit idle", state(PDFTool::Edit), PDFAction::StartEdit, "O‘zgarishlarni PDFga qo‘llash"},
      {"edit result", with(PDFTool::Edit, [](auto& s) { s.editor.hasResult = true; }), PDFAction::SaveEdit,
       "Tahrirlangan PDFni saqlash"},
      {"ocr", with(PDFTool::OCR, none), PDFAction::None, "PDF qilish"},
  };
  const Rect b{10, 500, 300, 50};
  for (const Case& c : cases) {
    EXPECT_EQ(pdfMainAction(c.s), c.action) << c.name;
    const PDFButtonLook l = pdfButtonLook(c.s, false, b);
    EXPECT_EQ(l.label, c.label) << c.name;
    EXPECT_FALSE(l.spinner) << c.name;
    EXPECT_EQ(l.colour, pdfProcessAccentFor(c.s.tool)) << c.name;
    EXPECT_EQ(l.labelRect, b) << c.name;
  }
  EXPECT_EQ(pdfButtonLook(state(PDFTool::Merge), true, b).colour, darkenColor(pdfProcessAccentFor(PDFTool::Merge), 0.18));
  setEndpointOverrides({});
}

TEST(PDFPageLooks, MainButtonWhileBusy) {
  struct Case {
    PDFTool tool;
    ConvertTarget target;
    const char* label;
  } cases[] = {{PDFTool::Images, ConvertTarget::JPG, "PDF tayyorlanmoqda..."},       {PDFTool::Office, ConvertTarget::JPG, "PDF tayyorlanmoqda..."},
               {PDFTool::Merge, ConvertTarget::JPG, "PDFlar birlashtirilmoqda..."},  {PDFTool::Compress, ConvertTarget::JPG, "PDF siqilmoqda..."},
               {PDFTool::Convert, ConvertTarget::PowerPoint, "PowerPoint tayyorlanmoqda..."}, {PDFTool::Edit, ConvertTarget::JPG, "PDF tahrirlanmoqda..."}};
  const Rect b{10, 500, 300, 50};
  for (const auto& c : cases) {
    PDFPanelState s = state(c.tool);
    s.target = c.target;
    s.busy = true;
    s.merged = s.compressResults > 0;  // results never change the busy label
    const PDFButtonLook l = pdfButtonLook(s, true, b);
    EXPECT_EQ(l.label, c.label) << codeOf(c.tool);
    EXPECT_TRUE(l.spinner);
    EXPECT_EQ(l.colour, blendColor(pdfProcessAccentFor(c.tool), colorWhite, 0.24)) << "pale, never darkened";
    EXPECT_EQ(l.spinnerCentre, (Point{10 + 150 - 102, 525}));
    EXPECT_EQ(l.labelRect, (Rect{10 + 150 - 78, 500, 210, 50}));
  }
}

TEST(PDFPageLabels, SummaryLines) {
  auto with = [](PDFTool tool, auto f) {
    PDFPanelState s = state(tool);
    f(s);
    return s;
  };
  struct Case {
    PDFPanelState s;
    const char* want;
  } cases[] = {
      {with(PDFTool::Images, [](auto& s) { s.images = 3; }), "Bitta umumiy PDF • 3 ta rasm"},
      {with(PDFTool::Images, [](auto& s) { s.imageMode = PDFMode::Separate; }), "Alohida PDF fayllar • 0 ta rasm"},
      {with(PDFTool::Office, [](auto& s) { s.officeMode = PDFMode::Separate; s.officeFiles = 2; }),
       "Alohida PDF fayllar • 2 ta Office fayli"},
      {with(PDFTool::Merge, [](auto& s) { s.mergeFiles = 2; s.mergePages = 7; }), "2 ta PDF • 7 ta sahifa"},
      {with(PDFTool::Compress, [](auto& s) { s.compressFiles = 4; s.level = Compression::Extreme; }), "4 ta PDF • Maksimal siqish"},
      {with(PDFTool::Compress, [](auto& s) { s.compressResults = 1; s.compressSummary = "1 ta PDF tayyor."; }),
       "1 ta PDF tayyor."},
      {with(PDFTool::Convert, [](auto& s) { s.convertFiles = 2; s.target = ConvertTarget::Word; }), "2 ta PDF • Natija: Word"},
      {with(PDFTool::Convert, [](auto& s) { s.convertResults = 5; }), "5 ta JPG natija tayyor"},
      {state(PDFTool::Edit), "PDF tanlanmagan"},
      {with(PDFTool::Edit, [](auto& s) { s.editor = {true, "C:\\a.pdf", 3, 2, 14, false}; }),
       "3 sahifa • 2 ta o‘zgarish • 14 ta matn qatori"},
      {with(PDFTool::Edit, [](auto& s) { s.editor = {true, "C:\\a.pdf", 3, 2, 14, true}; }), "Tahrirlangan PDF tayyor"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdfSummaryLine(c.s), c.want) << codeOf(c.s.tool);
}

TEST(PDFPageTabs, SwitchTexts) {
  PDFPanelState s = state(PDFTool::Images);
  struct Case {
    PDFTool tool;
    const char* status;
    bool image, office, merge, compress, convert, editor;
  } empty[] = {
      {PDFTool::Images, "Rasm fayllarini tanlang.", true, true, true, false, false, false},
      {PDFTool::Office, "Word, Excel yoki PowerPoint fayllarini tanlang.", true, true, true, false, false, false},
      {PDFTool::Merge, "Birlashtirish uchun PDF fayllarini tanlang.", true, true, false, false, false, false},
      {PDFTool::Compress, "Hajmini kichraytirish uchun PDF fayllarini tanlang.", false, false, false, true, false, false},
      {PDFTool::Convert, "JPG, Word, PowerPoint yoki Excelga aylantirish uchun PDF tanlang.", false, false, false, false, true,
       false},
      {PDFTool::Edit, "Tahrirlash uchun bitta PDF faylini tanlang.", false, false, false, false, false, true},
  };
  for (const auto& c : empty) {
    const PDFTabSwitch t = pdfTabSwitch(c.tool, s);
    EXPECT_EQ(t.status, c.status) << codeOf(c.tool);
    EXPECT_EQ(t.dropImageCombined, c.image) << codeOf(c.tool);
    EXPECT_EQ(t.dropOfficeResults, c.office) << codeOf(c.tool);
    EXPECT_EQ(t.dropMerge, c.merge) << codeOf(c.tool);
    EXPECT_EQ(t.dropCompress, c.compress) << codeOf(c.tool);
    EXPECT_EQ(t.dropConvert, c.convert) << codeOf(c.tool);
    EXPECT_EQ(t.dropEditor, c.editor) << codeOf(c.tool);
  }
  s.mergeFiles = 2;
  s.mergePages = 9;
  s.compressFiles = 3;
  s.convertFiles = 1;
  s.target = ConvertTarget::PowerPoint;
  s.editor = {true, "D:\\Ish\\hisobot.pdf", 4, 2, 0, false};
  EXPECT_EQ(pdfTabSwitch(PDFTool::Merge, s).status, "2 ta PDF, jami 9 ta sahifa. Tartibni o‘zgartirishingiz mumkin.");
  EXPECT_EQ(pdfTabSwitch(PDFTool::Compress, s).status, "3 ta PDF tanlangan. Siqish darajasini tanlab jarayonni boshlang.");
  EXPECT_EQ(pdfTabSwitch(PDFTool::Convert, s).status, "1 ta PDF tanlangan. Natija formati: PowerPoint.");
  EXPECT_EQ(pdfTabSwitch(PDFTool::Edit, s).status, "hisobot.pdf ochildi. 2 ta tahrir mavjud.");
  s.mergePages = 0;  // files whose pages were all deleted
  EXPECT_EQ(pdfTabSwitch(PDFTool::Merge, s).status, "Birlashtirish uchun PDF fayllarini tanlang.");
}

// The page's state changes on the globals, as the window's clicks make them.
class PDFPageClicks : public SettingsFolderTest {
 protected:
  std::vector<std::string> answers;  // file dialog answers in order; "" cancels
  std::vector<MessageBoxRequest> boxes;
  std::optional<ScopedDialogSeam> seam;
  int repaints{0};
  TempDir files;
  std::optional<FakeWindow> window;

  void SetUp() override {
    SettingsFolderTest::SetUp();
    appSettings.RememberLastFolder = false;
    window.emplace();
    window->onRepaint = [this] { ++repaints; };
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest&) {
      FileDialogReply reply;
      if (answers.empty()) return reply;
      const std::string a = answers.front();
      answers.erase(answers.begin());
      if (a.empty()) return reply;
      reply.ok = true;
      reply.buffer = toUTF16(a) + u'\0';
      return reply;
    };
    seam.emplace(s);
    currentPage = Page::PDF;
    pdfTool = PDFTool::Images;
    pdfBusy = converting = false;
    pdfStep = pdfProgress = 0;
    pdfStatus.clear();
    for (auto* l : {&imageFiles, &officeFiles, &compressFiles, &convertFiles}) l->clear();
    imageCombinedResult.clear();
    imageCombinedName.clear();
    imageSeparateResults.clear();
    officeCombinedResult.clear();
    officeSeparateResults.clear();
    compressResults.clear();
    convertResults.clear();
    mergeResult.clear();
    mergeFiles.clear();
    mergePages.clear();
  }
  void TearDown() override {
    seam.reset();
    finishWork();
    window.reset();
    SettingsFolderTest::TearDown();
  }
  static pdfUtilityResultItem item(int64_t before, int64_t after) {
    return {std::string(size_t(after), 'x'), "a_compressed.pdf", "C:\\a.pdf", before, after};
  }
};

// A tool chosen without its tab (the default tool at start-up) says its own status, as its
// tab would; while a job runs the job's status stays.
TEST_F(PDFPageClicks, AToolChosenWithoutItsTabSpeaksItsOwnStatus) {
  pdfTool = PDFTool::Merge;
  pdfStatus = "Rasm fayllarini tanlang.";
  pdfStatusKind = StatusKind::Error;
  showPDFToolStatus();
  EXPECT_EQ(pdfStatus, "Birlashtirish uchun PDF fayllarini tanlang.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Normal);
  pdfBusy = true;
  pdfTool = PDFTool::Compress;
  showPDFToolStatus();
  EXPECT_EQ(pdfStatus, "Birlashtirish uchun PDF fayllarini tanlang.");
  pdfBusy = false;
}

TEST_F(PDFPageClicks, ACompressTabClickDropsTheFinishedResults) {
  pdfTool = PDFTool::Compress;
  compressFiles = {"C:\\a.pdf"};
  compressResults = {item(2097152, 1048576)};
  pdfStep = 3;
  pdfProgress = 100;
  EXPECT_EQ(pdfButtonLook(currentPDFPanelState(), false, {}).label, "Natijalarni saqlash");
  EXPECT_EQ(pdfSummaryLine(currentPDFPanelState()), "1 ta PDF tayyor: 2.00 MB → 1.00 MB (50.0% kichikroq).");
  imageCombinedResult = "%PDF-keep";  // not the compress tab's to drop
  pdfTabClick(PDFTool::Compress);
  EXPECT_TRUE(compressResults.empty());
  EXPECT_EQ(pdfProgress, 0);
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfStatus, "1 ta PDF tanlangan. Siqish darajasini tanlab jarayonni boshlang.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Normal);
  EXPECT_EQ(imageCombinedResult, "%PDF-keep");
  EXPECT_EQ(pdfButtonLook(currentPDFPanelState(), false, {}).label, "PDF hajmini kichraytirish");
  EXPECT_EQ(repaints, 1);

  // The images tab drops the combined image, Office and merge results, and nothing else.
  imageSeparateResults = {{"%PDF-1", "a.pdf", "a.png"}};
  officeCombinedResult = "%PDF-o";
  officeSeparateResults = {{"%PDF-2", "b.pdf", "b.docx"}};
  mergeResult = "%PDF-m";
  convertResults = {item(1, 1)};
  pdfTabClick(PDFTool::Images);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_TRUE(imageCombinedResult.empty());
  EXPECT_TRUE(officeCombinedResult.empty());
  EXPECT_TRUE(officeSeparateResults.empty());
  EXPECT_TRUE(mergeResult.empty());
  EXPECT_EQ(imageSeparateResults.size(), 1u);
  EXPECT_EQ(convertResults.size(), 1u);
  EXPECT_EQ(pdfStatus, "Rasm fayllarini tanlang.");
}

TEST_F(PDFPageClicks, TheOCRTabChangesTheToolAloneAndNothingWhileAJobRuns) {
  pdfStatus = "kept";
  pdfProgress = 40;
  pdfBusy = true;
  pdfOCRTabClick();
  EXPECT_EQ(pdfTool, PDFTool::Images);
  pdfBusy = false;
  pdfOCRTabClick();
  EXPECT_EQ(pdfTool, PDFTool::OCR);
  EXPECT_EQ(pdfStatus, "kept");
  EXPECT_EQ(pdfProgress, 40);
  EXPECT_TRUE(pdfPageTargets().empty()) << "the OCR tool has no process panel";
}

TEST_F(PDFPageClicks, HoverOnThePageAsTheWindowTestsIt) {
  // A paint's rectangles, by hand: the tabs in a row, the main button, the images tool's targets.
  for (int i = 0; i < pdfTabCount; ++i) *pdfToolTabTable()[size_t(i)].rect = {300 + 110 * i, 40, 100, 62};
  pdfActionRect = {900, 700, 300, 50};
  pdfModeCombinedRect = {300, 200, 200, 74};
  pdfModeSeparateRect = {520, 200, 200, 74};
  imageAddRect = {600, 320, 182, 44};
  imageClearRect = {600, 372, 182, 38};
  LayoutSnapshot s = captureLayout();
  EXPECT_EQ(hoverAt(s, 310, 50), hoverPDFTabImages);
  EXPECT_EQ(hoverAt(s, 860, 50), hoverPDFTabEdit);
  EXPECT_EQ(hoverAt(s, 310, 210), hoverPDFModeCombined);
  EXPECT_EQ(hoverAt(s, 610, 330), hoverImagesAdd);
  EXPECT_EQ(hoverAt(s, 610, 380), 0) << "the clear button of an empty list is not hot";
  EXPECT_EQ(hoverAt(s, 910, 710), hoverPDFAction);
  imageFiles = {"C:\\a.png"};
  EXPECT_EQ(hoverAt(captureLayout(), 610, 380), hoverImagesClear);
  pdfBusy = true;
  s = captureLayout();
  for (auto [x, y] : {std::pair{310, 50}, {610, 380}, {910, 710}}) EXPECT_EQ(hoverAt(s, x, y), 0);
  EXPECT_EQ(mainClickRoute(s, 310, 50).kind, MainClickKind::Consume) << "tab clicks do nothing during a job";
  pdfBusy = false;
  pdfTool = PDFTool::OCR;
  s = captureLayout();
  EXPECT_EQ(hoverAt(s, 910, 710), 0) << "the old place of the main button on the OCR tool";
  EXPECT_EQ(hoverAt(s, 420, 50), hoverPDFTabOffice);
}

TEST_F(PDFPageClicks, TheMainButtonStartsOrSaves) {
  pdfActionRect = {900, 700, 300, 50};
  // No images: the start function's own empty-input text.
  EXPECT_TRUE(pdfPageClickAt(910, 710));
  EXPECT_EQ(pdfStatus, "Avval kamida bitta rasm tanlang.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_FALSE(pdfPageClickAt(899, 710));
  // A waiting combined PDF in the combined mode: the saver's dialog, here cancelled.
  imageCombinedResult = "%PDF-1.4";
  imageCombinedName = "rasmlar_birlashtirilgan.pdf";
  answers = {""};
  EXPECT_TRUE(pdfPageClickAt(910, 710));
  EXPECT_EQ(pdfStatus, "PDF tayyor. “PDFni saqlash” tugmasi orqali keyinroq saqlashingiz mumkin.");
  EXPECT_TRUE(answers.empty()) << "the save dialog was asked";
  // The same PDF while the mode is "separate": the button starts a job instead.
  imagePDFMode = PDFMode::Separate;
  EXPECT_TRUE(pdfPageClickAt(910, 710));
  EXPECT_EQ(pdfStatus, "Avval kamida bitta rasm tanlang.");
  // The edit tool: no PDF can be open, so the apply explains itself.
  pdfTool = PDFTool::Edit;
  EXPECT_TRUE(pdfPageClickAt(910, 710));
  EXPECT_EQ(pdfStatus, "Avval tahrirlash uchun PDF faylini tanlang.");
  // The merge tool with nothing added, in a build without its services: the button cannot run
  // and a click on it does nothing.
  pdfTool = PDFTool::Merge;
  pdfStatus = "oldin";
  EXPECT_FALSE(pdfPageClickAt(910, 710));
  EXPECT_EQ(pdfStatus, "oldin");
  // Compress results wait: they are saved through the dialog (accepted, written for real).
  pdfTool = PDFTool::Compress;
  compressResults = {item(10, 4)};
  const std::string out = files.file("kichik.pdf");
  answers = {out};
  EXPECT_TRUE(pdfPageClickAt(910, 710));
  EXPECT_EQ(readFile(out).value_or(""), "xxxx");
  EXPECT_EQ(pdfStatus, "Tayyor! siqilgan PDFlar - 1 ta fayl saqlandi.");
  EXPECT_TRUE(compressResults.empty());
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

// A tool that cannot finish in this build says so where it is chosen, before the button, and
// gives way to what runs or failed; the Office tool without its join points to separate PDFs.
TEST(PDFPanelStatus, SaysWhatThisBuildLacksBeforeTheButton) {
  setEndpointOverrides({{"ilove.token", ""}, {"merge_api.address", ""}, {"png2pdf.site_root", "https://png2pdf.com"},
                        {"pdf24.site_root", "https://tools.pdf24.org"}});
  PDFPanelState s;
  s.tool = PDFTool::Compress;
  PDFStatusLine l = pdfPanelStatus(s, "Hajmini kichraytirish uchun PDF fayllarini tanlang.", StatusKind::Normal);
  EXPECT_EQ(l.text, notConfiguredSentence);
  EXPECT_EQ(l.kind, StatusKind::Info);
  s.busy = true;
  EXPECT_EQ(pdfPanelStatus(s, "yuklanmoqda", StatusKind::Working).text, "yuklanmoqda");
  s.busy = false;
  EXPECT_EQ(pdfPanelStatus(s, "xato", StatusKind::Error).text, "xato");
  s.tool = PDFTool::Images;
  EXPECT_EQ(pdfPanelStatus(s, "Rasm fayllarini tanlang.", StatusKind::Normal).text, "Rasm fayllarini tanlang.");
  s.tool = PDFTool::Office;
  s.officeFiles = 2;
  l = pdfPanelStatus(s, "2 ta fayl", StatusKind::Success);
  EXPECT_NE(l.text.find("«Alohida PDF fayllar»"), std::string::npos) << l.text;
  s.officeMode = PDFMode::Separate;
  EXPECT_EQ(pdfPanelStatus(s, "2 ta fayl", StatusKind::Success).text, "2 ta fayl");
  setEndpointOverrides({});
}

// The main button and the panel's words agree: where a start cannot finish in this build the
// panel says the service is not set up and the button is disabled, takes no hover and no click;
// a merge of one whole file in its natural order needs no service (its result is that file), so
// it stays live, as do the tools that run on the computer and every saver.
TEST(PDFPanelStatus, TheButtonAgreesWithTheWords) {
  setEndpointOverrides({{"ilove.token", ""}, {"merge_api.address", ""}, {"png2pdf.site_root", "https://png2pdf.com"},
                        {"pdf24.site_root", "https://tools.pdf24.org"}});
  const mergePDFFile a{"C:\\a.pdf", "a.pdf", 1, 2}, b{"C:\\b.pdf", "b.pdf", 2, 1};
  auto page = [](const mergePDFFile& f, int64_t n) { return mergePDFPage{f.Key, f.Path, f.Name, n}; };
  struct Case {
    const char* name;
    PDFTool tool;
    ConvertTarget target;
    std::vector<mergePDFFile> files;
    std::vector<mergePDFPage> pages;
    bool runs;
  } cases[] = {
      {"compress", PDFTool::Compress, ConvertTarget::JPG, {}, {}, false},
      {"to JPG", PDFTool::Convert, ConvertTarget::JPG, {}, {}, false},
      {"to Word", PDFTool::Convert, ConvertTarget::Word, {}, {}, true},
      {"images", PDFTool::Images, ConvertTarget::JPG, {}, {}, true},
      {"merge, nothing added", PDFTool::Merge, ConvertTarget::JPG, {}, {}, false},
      {"merge, one whole file", PDFTool::Merge, ConvertTarget::JPG, {a}, {page(a, 1), page(a, 2)}, true},
      {"merge, its pages turned", PDFTool::Merge, ConvertTarget::JPG, {a}, {page(a, 2), page(a, 1)}, false},
      {"merge, a page left out", PDFTool::Merge, ConvertTarget::JPG, {a}, {page(a, 1)}, false},
      {"merge, two files", PDFTool::Merge, ConvertTarget::JPG, {a, b}, {page(a, 1), page(a, 2), page(b, 1)}, false},
  };
  const Rect button{10, 500, 300, 50};
  for (const Case& c : cases) {
    PDFPanelState s = state(c.tool);
    s.target = c.target;
    s.mergeOneWholeFile = mergeIsOneWholeFile(c.files, c.pages);
    EXPECT_EQ(pdfActionCanRun(s), c.runs) << c.name;
    const PDFButtonLook l = pdfButtonLook(s, true, button);
    EXPECT_EQ(l.enabled, c.runs) << c.name;
    EXPECT_EQ(l.colour == pdfProcessAccentFor(c.tool) || l.colour == darkenColor(pdfProcessAccentFor(c.tool), 0.18),
              c.runs)
        << c.name;
    EXPECT_EQ(pdfPanelStatus(s, "Tayyor.", StatusKind::Success).text == notConfiguredSentence, !c.runs) << c.name;
    // A result waiting is saved whatever the build lacks.
    s.merged = s.compressResults = s.convertResults = 1;
    if (c.tool != PDFTool::Images) EXPECT_TRUE(pdfActionCanRun(s)) << c.name;
  }
  setEndpointOverrides({});
}
