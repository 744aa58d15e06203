/*
 * Tests the general settings tab in two layers. First come the pure functions: the scroll wrapper,
 * the page and reset-dialog layouts, visiblePart and the looks, checked against worked pixel
 * values. Then the GeneralTab fixture drives the real globals. Message boxes and reg.exe runs go
 * through recording seams, and every click goes through mainClickRoute as the main window
 * procedure routes it. The last fixture runs an Office conversion on the worker harness and clicks
 * chips while it runs, to show that a running job keeps the settings it started with.
 */
#include "paint/general.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/base/utf.h"
#include "core/base/work.h"
#include "core/clicks.h"
#include "core/shared/dialogs.h"
#include "core/shared/job.h"
#include "core/hover.h"
#include "core/shared/settings.h"
#include "paint/pdfpage.h"
#include "paint/settings_page.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/window_state.h"
#include "core/wininteg.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "tests/fake_window.h"
#include "tests/pdf_job_harness.h"
#include "tests/rect_checks.h"
#include "text/workspace.h"

namespace {

// Each case gives the body height and the requested scroll, then the expected page height, scroll
// range and clamped offset. For h = 500 the view is 500 − 22 = 478, so scrollMax = 650 − 478 =
// 172, and a request of 200 is lowered to 172. For h = 650 the page fits the whole body, so there
// is no strip, no hint and no range.
TEST(GeneralLayout, ScrollWrapper) {
  struct Case {
    int h, scroll;
    int pageH, scrollMax, shown;
    bool hint;
  };
  // A page that scrolls is shown above the hint's strip of 22: the wheel goes 22 further.
  for (const Case& c : {Case{500, 0, 650, 172, 0, true}, Case{500, 200, 650, 172, 172, true},
                        Case{650, 40, 650, 0, 0, false}, Case{800, 0, 800, 0, 0, false},
                        Case{602, 48, 650, 70, 48, true}}) {
    // The body's position and width stay fixed; only its height and the scroll change from case to
    // case.
    const GeneralScroll s = generalScroll(300, 94, 1098, c.h, c.scroll);
    EXPECT_EQ(s.pageH, c.pageH) << c.h;
    EXPECT_EQ(s.scrollMax, c.scrollMax) << c.h;
    EXPECT_EQ(s.scroll, c.shown) << c.h;
    EXPECT_EQ(s.hint, c.hint) << c.h;
    EXPECT_EQ(s.page, (Rect{300, 94 - c.shown, 1098, c.pageH})) << c.h;
    // The hint's rectangle is laid out in every case, even when the hint is not shown. It sits 6
    // pixels in from the body's right edge and 2 above its bottom.
    EXPECT_EQ(s.hintRect, (Rect{300 + 1098 - 260, 94 + c.h - 20, 254, 18})) << c.h;
    // Only a page that scrolls gives up the 22-pixel strip; a page that fits keeps the whole body
    // as its view.
    EXPECT_EQ(s.view, (Rect{300, 94, 1098, c.hint ? c.h - 22 : c.h})) << c.h;
    if (!c.hint) {
      EXPECT_EQ(s.thumb, Rect{}) << c.h;
      continue;
    }
    // The hint lies under the view, in the body.
    EXPECT_GE(s.hintRect.Y, s.view.Y + s.view.H) << c.h;
    EXPECT_LE(s.hintRect.Y + s.hintRect.H, 94 + c.h) << c.h;
    // The bar right of the body, the thumb in its track: at the top at the start, at the
    // bottom at the end, as long as the view is to the page.
    EXPECT_EQ(s.track, (Rect{300 + 1098 + 4, 98, 4, s.view.H - 8})) << c.h;
    EXPECT_TRUE(inside(s.track, s.thumb)) << c.h;
    // The thumb has the view's share of the page, rounded down by integer division. For h = 500
    // that is 478·470/650 = 345.
    EXPECT_EQ(s.thumb.H, s.view.H * s.track.H / c.pageH) << c.h;
    if (c.shown == 0) {
      EXPECT_EQ(s.thumb.Y, s.track.Y) << c.h;
    }
    // At the largest offset the thumb's bottom meets the track's bottom, so any rounding lands on
    // the thumb's position and not on its end.
    if (c.shown == c.scrollMax) {
      EXPECT_EQ(s.thumb.Y + s.thumb.H, s.track.Y + s.track.H) << c.h;
    }
  }
}

TEST(GeneralLayout, NormalPage) {
  // w = 1098: L = (47·1098 − 752) / 100 = 508; the right card is 574 wide, so labels take 150.
  const GeneralLayout l = generalLayout(0, 0, 1098, 650, false);
  EXPECT_EQ(l.left, (Rect{0, 0, 508, 650}));
  EXPECT_EQ(l.autoSave, (Rect{18, 70, 472, 64}));
  EXPECT_EQ(l.openFolder, (Rect{18, 142, 472, 64}));
  EXPECT_EQ(l.remember, (Rect{18, 214, 472, 64}));
  EXPECT_EQ(l.windowsTitle, (Rect{18, 294, 472, 24}));
  EXPECT_EQ(l.startup, (Rect{18, 342, 472, 64}));
  // The reset card is pinned to the page's bottom: 650 − 18 − 142 = 490. Its button ends 12 above
  // the card's bottom (632 − 12 = 620).
  EXPECT_EQ(l.resetCard, (Rect{18, 490, 472, 142}));
  EXPECT_EQ(l.resetDisc, (Point{45, 518}));
  EXPECT_EQ(l.resetTitle, (Rect{70, 504, 404, 24}));
  EXPECT_EQ(l.resetText, (Rect{36, 536, 436, 38}));
  EXPECT_EQ(l.reset, (Rect{36, 584, 436, 36}));
  EXPECT_EQ(l.right, (Rect{524, 0, 574, 650}));
  EXPECT_EQ(l.dirLatToCyr, (Rect{542, 70, 538, 66}));
  EXPECT_EQ(l.dirCyrToLat, (Rect{542, 146, 538, 66}));
  // The six tool chips sit three to a row. Each is 174 wide with a 7-pixel gap (step 181), and the
  // rows step by 45, so tools[4] is the second chip of the second row.
  EXPECT_EQ(l.tools[0], (Rect{542, 280, 174, 38}));
  EXPECT_EQ(l.tools[2], (Rect{542 + 2 * 181, 280, 174, 38}));
  EXPECT_EQ(l.tools[4], (Rect{542 + 181, 325, 174, 38}));
  EXPECT_EQ(l.labelW, 150);
  EXPECT_EQ(l.rowLabels[3], (Rect{542, 504, 150, 36}));
  // The mode chips start after the 150-pixel label column (542 + 150 = 692). The two chips share
  // 388 pixels with a 7 gap: 190 + 7 + 191, where the last chip takes the odd pixel.
  EXPECT_EQ(l.imageModes[0], (Rect{692, 375, 190, 36}));
  EXPECT_EQ(l.imageModes[1], (Rect{889, 375, 191, 36}));  // to the inner right edge
  EXPECT_EQ(l.officeModes[1], (Rect{889, 418, 191, 36}));
  // Three compression chips step by 131 (124 + 7), and four format chips step by 98 (91 + 7). The
  // chip rows step by 43 from Y 375.
  EXPECT_EQ(l.levels[2], (Rect{692 + 2 * 131, 461, 124, 36}));
  EXPECT_EQ(l.targets[3], (Rect{692 + 3 * 98, 504, 91, 36}));
}

TEST(GeneralLayout, CompactPage) {
  // w = 900: L = 415, the right card 469 wide (< 570: labels 128); p = 14, k = 58, D = 132.
  const GeneralLayout l = generalLayout(10, 20, 900, 650, true);
  EXPECT_EQ(l.left, (Rect{10, 20, 415, 650}));
  // In the compact page, cards start 70 below the page top, as in the normal page, and step by 66:
  // 58 high plus the 8 gap.
  EXPECT_EQ(l.autoSave, (Rect{24, 90, 387, 58}));
  EXPECT_EQ(l.openFolder, (Rect{24, 156, 387, 58}));
  EXPECT_EQ(l.remember, (Rect{24, 222, 387, 58}));
  EXPECT_EQ(l.startup, (Rect{24, 20 + 174 + 150, 387, 58}));
  // The reset card is again pinned to the page's bottom, now with the compact padding of 14.
  EXPECT_EQ(l.resetCard, (Rect{24, 20 + 650 - 14 - 132, 387, 132}));
  EXPECT_EQ(l.reset, (Rect{42, 20 + 650 - 14 - 48, 351, 36}));
  EXPECT_EQ(l.right, (Rect{441, 20, 469, 650}));
  EXPECT_EQ(l.dirLatToCyr.X, 10 + 415 + 14 + 16);
  // The direction cards are inset by the padding of 14 from the right card, which begins 16 right
  // of the left card. Their width is the right card's 469 less 2·14.
  EXPECT_EQ(l.dirLatToCyr.W, 900 - 415 - 28 - 16);
  EXPECT_EQ(l.labelW, 128);
  EXPECT_EQ(l.imageModes[1].X + l.imageModes[1].W, 10 + 900 - 14);
}

// The format chips ("PowerPoint") are never cut: where a quarter of the row is too narrow for
// a label (the least window) the chips take their labels' widths, in order and apart, still
// filling the row; where it is wide enough the row keeps its equal shares.
TEST(GeneralLayout, FormatChipsWideEnoughForTheirLabels) {
  // These widths make an equal quarter of the row too narrow for "PowerPoint" at w = 766, but not
  // at w = 1092.
  const std::array<int, 4> labels{24, 34, 68, 31};  // JPG, Word, PowerPoint, Excel as measured
  for (const int w : {766, 1092}) {
    const GeneralLayout equal = generalLayout(0, 0, w, 650, true);
    const GeneralLayout l = generalLayout(0, 0, w, 650, true, 0, labels);
    // Uses the plain equal-share layout to decide which width is the narrow one, so the test
    // checks the condition it relies on.
    const bool narrow = equal.targets[0].W < labels[2] + settingsChipPad;
    EXPECT_EQ(narrow, w == 766);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_GE(l.targets[i].W, labels[i] + settingsChipPad) << w << " chip " << i;
      EXPECT_EQ(l.targets[i].Y, equal.targets[i].Y);
      if (i > 0) {
        EXPECT_GE(l.targets[i].X, l.targets[i - 1].X + l.targets[i - 1].W + 7) << w << " chip " << i;
      }
      if (!narrow) {
        EXPECT_EQ(l.targets[i], equal.targets[i]) << w;
      }
    }
    EXPECT_EQ(l.targets[0].X, equal.targets[0].X);
    // The measured chips begin where the equal ones do. They end no more than 3 pixels past the
    // equal row's end, which allows for rounding when the rest is shared out.
    EXPECT_LE(l.targets[3].X + l.targets[3].W, equal.targets[3].X + equal.targets[3].W + 3);
  }
}

// At the least window (page 766 wide) the switch cards' titles and subtitles and the section
// subtitles take two lines as measured: the cards grow, what is under them moves down, nothing
// overlaps, the reset card stays under the start-up card, and the scroll reaches the page's end.
TEST(GeneralLayout, WrappedTextsPushTheCardsDown) {
  const GeneralTextWidths tw = generalTextWidths(766, true);
  // The measuring widths come from the same layout that is drawn, so the heights the painter
  // measures match the rectangles they are laid into.
  EXPECT_EQ(tw.card, settingCardTextW(generalLayout(0, 0, 766, 650, true).autoSave.W));
  EXPECT_EQ(tw.left, generalLayout(0, 0, 766, 650, true).leftSubtitle.W);
  EXPECT_EQ(tw.right, generalLayout(0, 0, 766, 650, true).rightSubtitle.W);
  const GeneralLayout one = generalLayout(0, 0, 766, 650, true);
  // Heights of 20 for a title and 16 for a subtitle count as one line here, so passing them must
  // leave every rectangle where the default (0) puts it.
  const GeneralLayout same = generalLayout(0, 0, 766, 650, true, 0, {}, GeneralTextHeights{{20, 20, 20, 20}, {16, 16, 16, 16}, 16, 16, 16});
  EXPECT_EQ(same.startup, one.startup) << "texts of one line keep their places";
  EXPECT_EQ(same.targets, one.targets);
  // The page must hold the start-up card, a 16 gap, the reset card and the padding of 14 on the
  // left, and the last chip row (36 high) plus 14 on the right. need is the larger of the two.
  EXPECT_EQ(one.need, std::max(one.startup.Y + one.startup.H + 16 + one.resetCard.H + 14, one.targets[0].Y + 36 + 14));

  GeneralTextHeights texts{{20, 40, 20, 40}, {32, 32, 32, 32}, 32, 32, 32};
  for (const int h : {650, 602}) {
    // Two passes: the first layout finds need for the scroll wrapper, and the page is laid out
    // again at the wrapper's pageH. A scroll of 10000 is clamped to the end, which shows that the
    // end reaches the page's bottom.
    const GeneralLayout first = generalLayout(0, 0, 766, h, true, 45, {}, texts);
    const GeneralScroll s = generalScroll(0, 0, 766, h, 10000, first.need);
    const GeneralLayout l = generalLayout(0, 0, 766, s.pageH, true, 45, {}, texts);
    const std::array<Rect, 4> cards{l.autoSave, l.openFolder, l.remember, l.startup};
    for (size_t i = 0; i < 4; ++i) {
      const SettingCardText t = settingCardText(cards[i], texts.cardTitles[i], texts.cardSubtitles[i]);
      // Every card has a two-line subtitle (32), so settingCardText lays each one out wrapped, and
      // the next card still keeps the 8-pixel gap below it.
      EXPECT_TRUE(t.wrap) << i;
      if (i > 0) {
        EXPECT_GE(cards[i].Y, cards[i - 1].Y + cards[i - 1].H + 8) << i;
      }
    }
    EXPECT_GE(l.autoSave.Y, l.leftSubtitle.Y + 32);
    EXPECT_GE(l.startup.Y, l.windowsSubtitle.Y + 32);
    EXPECT_GE(l.windowsTitle.Y, l.remember.Y + l.remember.H);
    EXPECT_GT(l.resetCard.Y, l.startup.Y + l.startup.H) << h;
    EXPECT_LE(l.reset.Y + l.reset.H, l.resetCard.Y + l.resetCard.H);
    EXPECT_LE(l.resetCard.Y + l.resetCard.H, s.pageH) << h;
    EXPECT_EQ(s.scroll, s.pageH - s.view.H) << "the wheel reaches the page's bottom";
    EXPECT_GE(l.dirLatToCyr.Y, l.rightSubtitle.Y + 32);
    // Taller texts on the right move the direction cards and the chips by the same amount, so the
    // gap between them stays as it is on one line.
    EXPECT_EQ(l.targets[0].Y - l.dirLatToCyr.Y, one.targets[0].Y - one.dirLatToCyr.Y);
    EXPECT_LE(l.targets[0].Y + l.targets[0].H, s.pageH - 14);
  }
  // Cards too tall for the least page make it taller, and the scroll follows.
  GeneralTextHeights tall{{60, 60, 60, 60}, {48, 48, 48, 48}, 32, 32, 32};
  const GeneralLayout big = generalLayout(0, 0, 766, 650, true, 45, {}, tall);
  EXPECT_GT(big.need, 650);
  // The wrapper takes the layout's need as the page height, so the range is need less the view:
  // the body 602 less the strip.
  EXPECT_EQ(generalScroll(0, 0, 766, 602, 0, big.need).scrollMax, big.need - (602 - generalHintStripH));
}

TEST(GeneralLayout, ResetCardGrowsForAWarningOfThreeLines) {
  // A warning 30 high fits the card's 38-pixel text place, so the card keeps its 132.
  const GeneralLayout two = generalLayout(0, 0, 766, 650, true, 30);
  EXPECT_EQ(two.resetCard, (Rect{14, 650 - 14 - 132, 324, 132})) << "two lines fit the card as it is";
  EXPECT_EQ(two.resetText.H, 38);
  // 45 is 7 more than 38, so the card becomes 139 high and grows upwards by 7. Its title and text
  // move up with its top, while the button keeps its place at the bottom.
  const GeneralLayout three = generalLayout(0, 0, 766, 650, true, 45);
  EXPECT_EQ(three.resetCard, (Rect{14, 650 - 14 - 139, 324, 139}));
  EXPECT_EQ(three.resetTitle.Y, three.resetCard.Y + 14);
  EXPECT_EQ(three.resetText, (Rect{32, three.resetCard.Y + 46, 288, 45}));
  EXPECT_EQ(three.reset, two.reset) << "the button stays at the bottom";
  EXPECT_LE(three.resetText.Y + three.resetText.H, three.reset.Y);
  EXPECT_GT(three.resetCard.Y, three.startup.Y + three.startup.H) << "still below the start-up card";
  // The warning wraps to the card's width less 18 on each side: 324 − 36 = 288, and 472 − 36 =
  // 436.
  EXPECT_EQ(resetCardTextWidth(766, true), 288);
  EXPECT_EQ(resetCardTextWidth(1098, false), 436);
}

TEST(GeneralLayout, VisiblePart) {
  const Rect body{0, 100, 500, 300};
  struct Case {
    Rect r, want;
  };
  // The body spans Y 100 to 400. A rectangle that only touches an edge (ending at 100, or starting
  // at 400) has no visible part, and a rectangle cut on one side keeps the rest: 480 + 50 is cut
  // to 500.
  for (const Case& c : {Case{{10, 120, 50, 20}, {10, 120, 50, 20}}, Case{{10, 80, 50, 40}, {10, 100, 50, 20}},
                        Case{{10, 390, 50, 40}, {10, 390, 50, 10}}, Case{{10, 20, 50, 80}, {}},
                        Case{{10, 400, 50, 10}, {}}, Case{{480, 150, 50, 10}, {480, 150, 20, 10}}, Case{{}, {}}}) {
    EXPECT_EQ(visiblePart(c.r, body), c.want);
  }
}

TEST(GeneralLooks, ChipAndAccentCard) {
  const Color a = rgb(124, 58, 237);
  // A plain chip does not use its accent: it has a white fill, a fixed border and fixed text
  // colour, with a border of 1.
  EXPECT_EQ(settingsChoiceLook(a, false, false), (WidgetLook{colorWhite, rgb(216, 227, 242), rgb(55, 79, 119), 1}));
  EXPECT_EQ(settingsChoiceLook(a, false, true),
            (WidgetLook{blendColor(a, colorWhite, 0.95), blendColor(a, colorWhite, 0.35), a, 1}));
  for (bool hovered : {false, true})
    EXPECT_EQ(settingsChoiceLook(a, true, hovered), (WidgetLook{blendColor(a, colorWhite, 0.9), a, a, 1}));
  const Color t = rgb(13, 148, 136);
  // A switch card that is off and not hovered looks like a plain card, whatever its accent.
  EXPECT_EQ(settingCardAccentLook(t, false, false).fill, colorWhite);
  EXPECT_EQ(settingCardAccentLook(t, false, false).border, rgb(224, 232, 244));
  EXPECT_EQ(settingCardAccentLook(t, true, false).fill, blendColor(t, colorWhite, 0.96));
  // When the switch is on, hovering does not change the look.
  EXPECT_EQ(settingCardAccentLook(t, true, true), settingCardAccentLook(t, false, true)) << "on wins over hovered";
  EXPECT_EQ(settingCardAccentLook(t, false, true).border, t);
}

TEST(GeneralLayout, ResetDialog) {
  const ResetModalLayout m = resetModalLayout(0, 0, 600, 700);
  // The card is centred and kept 18 pixels from the sides: 600 − 36 = 564 wide, and (700 − 286) /
  // 2 = 207 down. The shadow is the card moved 5 right and 7 down.
  EXPECT_EQ(m.card, (Rect{18, 207, 564, 286}));
  EXPECT_EQ(m.shadow, (Rect{23, 214, 564, 286}));
  // On a wide body the card stays 520 wide and centred: (1098 − 520) / 2 = 289 across and (828 −
  // 286) / 2 = 271 down.
  const ResetModalLayout n = resetModalLayout(258, 30, 1098, 828);
  EXPECT_EQ(n.card, (Rect{258 + 289, 30 + 271, 520, 286}));
  EXPECT_EQ(n.disc, (Point{547 + 46, 301 + 48}));
  EXPECT_EQ(n.title, (Rect{547 + 84, 301 + 24, 410, 30}));
  EXPECT_EQ(n.titleTwoLines, (Rect{547 + 84, 301 + 22, 410, 56}));
  EXPECT_LE(n.titleTwoLines.Y + n.titleTwoLines.H, n.text.Y) << "two lines end above the text";
  EXPECT_GE(n.stripTextTwoLines.Y, n.strip.Y);
  EXPECT_LE(n.stripTextTwoLines.Y + n.stripTextTwoLines.H, n.strip.Y + n.strip.H) << "inside the strip";
  EXPECT_EQ(n.strip, (Rect{547 + 32, 301 + 154, 456, 42}));
  EXPECT_EQ(n.cancel, (Rect{547 + 32, 301 + 228, 222, 40}));
  // The two buttons fill the strip's 456 width: 222 + 12 + 222.
  EXPECT_EQ(n.confirm, (Rect{547 + 266, 301 + 228, 222, 40}));  // 12 pixels right of the first
}

// --- Clicks, hover and the reset dialog over the real globals ---

class GeneralTab : public SettingsFolderTest {
 protected:
  // Every message box the tab raises, recorded in order; the seam answers each with 1.
  std::vector<MessageBoxRequest> boxes;
  std::optional<ScopedDialogSeam> seam;
  FakeWindow window;  // the Run entry's runs wait for window.settle(), as off the UI thread
  std::vector<std::vector<std::string>> regRuns;
  bool regFails = false;
  WinIntegrationHooks savedHooks = winIntegrationHooks();

  void SetUp() override {
    SettingsFolderTest::SetUp();
    // Message boxes are recorded and never shown, so the tests can check for the one a failure
    // raises.
    seam.emplace(DialogSeam{.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return 1;
    }});
    auto& w = winIntegrationHooks();
    w.exePath = [] { return Result<std::string>("C:\\Dokvela\\Dokvela.exe"); };
    // Each reg.exe run records its arguments. With regFails set it returns exit code 1 and an
    // access error, which is the failing path of the start-up switch.
    w.reg = [this](const std::vector<std::string>& a) {
      regRuns.push_back(a);
      return Result<ProcessResult>(ProcessResult{regFails ? 1 : 0, regFails ? "ERROR: Access is denied." : ""});
    };
    settingsHooks().applyWindowsStartup = applyWindowsStartup;
    currentPage = Page::Settings;
    settingsTab = 0;
    resetModalOpen = false;
    // The page laid out at the top of a body that shows it whole.
    storeGeneralRects(generalLayout(0, 0, 1098, 650, false), {0, 0, 1098, 650});
  }
  // Restores the Windows hooks and clears the settings hooks so the next test starts unchanged,
  // then leaves the settings page.
  void TearDown() override {
    winIntegrationHooks() = savedHooks;
    settingsHooks() = {};
    seam.reset();
    resetModalOpen = false;
    currentPage = Page::Home;
    SettingsFolderTest::TearDown();
  }
  // Reads settings.json back from disk, so the checks see what was saved and not only the
  // in-memory record.
  AppSettings saved() { return decodeSettings(read(settingsPath())); }
  // What the main procedure does with a click at the centre of r.
  void click(const Rect& r) {
    // Hits the centre of the rectangle through the main click route: the dialog's buttons go to
    // their handlers and the tab's targets to generalClick, while other kinds do nothing here.
    const MainClick c = mainClickRoute(captureLayout(), r.X + r.W / 2, r.Y + r.H / 2);
    if (c.kind == MainClickKind::ResetConfirm) confirmResetDialog();
    if (c.kind == MainClickKind::ResetCancel) cancelResetDialog();
    if (c.kind == MainClickKind::PageTarget) generalClick(c.id);
  }
};

TEST_F(GeneralTab, SwitchCardsWriteTheRecordAndSave) {
  // Each click flips the switch, writes appSettings and saves at once, so saved() already holds
  // the new value.
  click(settingsAutoSaveRect);
  EXPECT_TRUE(appSettings.AutoSave);
  EXPECT_TRUE(saved().AutoSave);
  click(settingsOpenFolderRect);
  EXPECT_TRUE(saved().OpenFolderAfterSave);

  // Turning the folder memory off forgets the folder; on again does not bring it back.
  appSettings.LastFolder = "C:\\Hujjatlar";
  // Turning the memory off clears LastFolder. Turning it on again in the next click restores
  // nothing, so the saved folder stays empty.
  click(settingsRememberFolderRect);
  EXPECT_FALSE(appSettings.RememberLastFolder);
  EXPECT_EQ(appSettings.LastFolder, "");
  click(settingsRememberFolderRect);
  EXPECT_TRUE(saved().RememberLastFolder);
  EXPECT_EQ(saved().LastFolder, "");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GeneralTab, ChipsSetTheSettingAndTheRuntimeValue) {
  textDirection = Direction::LatToCyr;
  // The direction chip changes the runtime default `direction` and the saved one, but not the text
  // workspace's `textDirection`.
  click(settingsDirCyrToLatRect);
  EXPECT_EQ(direction, Direction::CyrToLat);
  EXPECT_EQ(saved().DefaultDirection, Direction::CyrToLat);
  EXPECT_EQ(textDirection, Direction::LatToCyr) << "the text workspace keeps its own direction";

  pdfTool = PDFTool::Merge;
  click(settingsDefaultToolRects[5]);
  EXPECT_EQ(pdfTool, PDFTool::Edit) << "the PDF page switches at once";
  EXPECT_EQ(saved().DefaultPDFTool, PDFTool::Edit);
  // The tool chosen here speaks its own status, as its tab would; the same tool again leaves
  // the status alone.
  pdfStatus = "Rasm fayllarini tanlang.";
  // Switching to Merge replaces the status with the one pdfTabSwitch gives for Merge. Clicking
  // Merge again while it is already the tool leaves "Birlashtirildi." as it is.
  click(settingsDefaultToolRects[2]);
  EXPECT_EQ(pdfTool, PDFTool::Merge);
  EXPECT_EQ(pdfStatus, pdfTabSwitch(PDFTool::Merge, currentPDFPanelState()).status);
  EXPECT_NE(pdfStatus, "Rasm fayllarini tanlang.");
  pdfStatus = "Birlashtirildi.";
  click(settingsDefaultToolRects[2]);
  EXPECT_EQ(pdfStatus, "Birlashtirildi.");
  click(settingsImageModeRects[1]);
  EXPECT_EQ(imagePDFMode, PDFMode::Separate);
  click(settingsOfficeModeRects[1]);
  EXPECT_EQ(officePDFMode, PDFMode::Separate);
  click(settingsCompressionRects[2]);
  EXPECT_EQ(compressionLevel, Compression::Extreme);
  click(settingsConvertTargetRects[2]);
  EXPECT_EQ(pdfConvertTarget, ConvertTarget::PowerPoint);
  const AppSettings s = saved();
  EXPECT_EQ(s.ImagePDFMode, PDFMode::Separate);
  EXPECT_EQ(s.OfficePDFMode, PDFMode::Separate);
  EXPECT_EQ(s.CompressionLevel, Compression::Extreme);
  EXPECT_EQ(s.PDFConvertTarget, ConvertTarget::PowerPoint);
  // Checks the key and value as written in settings.json, not only after decoding.
  EXPECT_NE(read(settingsPath()).find("\"pdf_convert_target\": \"powerpoint\""), std::string::npos);
}

TEST_F(GeneralTab, StartWithWindowsThroughTheRunEntry) {
  // The first click only marks the run as pending, with startupChanging set to true and the
  // enabling text. The setting and reg.exe wait for window.settle.
  click(settingsStartupRect);
  EXPECT_TRUE(regRuns.empty()) << "not on the UI thread";
  EXPECT_EQ(startupChanging, std::optional<bool>(true)) << "the switch works while its run goes";
  EXPECT_EQ(workingSwitchText(*startupChanging), "Yoqilmoqda, biroz kuting…");
  EXPECT_FALSE(appSettings.LaunchAtWindowsStartup) << "it changes when the run succeeded";
  // While startupChanging is set, a second click is ignored: after the settle there is exactly one
  // run.
  click(settingsStartupRect);  // meanwhile a click does nothing
  window.settle();
  EXPECT_FALSE(startupChanging);
  EXPECT_TRUE(appSettings.LaunchAtWindowsStartup);
  ASSERT_EQ(regRuns.size(), 1u);
  EXPECT_EQ(regRuns[0][0], "add");
  EXPECT_TRUE(saved().LaunchAtWindowsStartup);

  // The failing run: the switch shows the disabling text, the setting stays on, and one error box
  // reports the exit status.
  regFails = true;
  click(settingsStartupRect);
  EXPECT_EQ(workingSwitchText(*startupChanging), "O‘chirilmoqda, biroz kuting…");
  window.settle();
  EXPECT_FALSE(startupChanging);
  EXPECT_TRUE(appSettings.LaunchAtWindowsStartup) << "a failure keeps the setting";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Windows bilan avtomatik ishga tushirish sozlamasini o‘zgartirib bo‘lmadi.\n\nexit status 1");
  EXPECT_EQ(boxes[0].flags & mbIconError, mbIconError);
}

TEST_F(GeneralTab, HoverAndClicksFollowTheTargetsAndTheTab) {
  const Rect& r = settingsCompressionRects[1];
  // Hover ids of a chip row are the row's base id plus the chip's index.
  EXPECT_EQ(hoverAt(captureLayout(), r.X + 3, r.Y + 3), hoverSettingsCompressionLevel + 1);
  EXPECT_EQ(hoverAt(captureLayout(), settingsResetRect.X + 1, settingsResetRect.Y + 1), hoverSettingsReset);
  // The page's bottom-right pixel lies in padding, outside any target.
  EXPECT_EQ(hoverAt(captureLayout(), 1097, 649), 0);
  EXPECT_EQ(settingsTelegramSuffixRect, Rect{});
  // On another settings tab the general rectangles still hold values, but they are not hot. The
  // pro click route consumes the click there, while on this tab it passes it on.
  settingsTab = 2;
  EXPECT_EQ(hoverAt(captureLayout(), r.X + 3, r.Y + 3), 0) << "another tab: the general targets are not hot";
  EXPECT_EQ(proClickRoute(captureLayout(), r.X + 3, r.Y + 3).kind, ProClickKind::Consume);
  settingsTab = 0;
  EXPECT_EQ(proClickRoute(captureLayout(), r.X + 3, r.Y + 3).kind, ProClickKind::PassOn);
}

TEST_F(GeneralTab, CardsScrolledOutOfTheBodyTakeNoHoverOrClick) {
  // A body 620 high: the page of 650 reaches 52 pixels under its view (the body less the
  // hint's strip) at the top of the scroll.
  const Rect body{0, 54, 1098, 620};
  // The body is 620 high, so the view is 598 and the page of 650 reaches 52 below it at scroll 0.
  const GeneralScroll top = generalScroll(body.X, body.Y, body.W, body.H, 0);
  const Rect& view = top.view;
  const GeneralLayout t = generalLayout(top.page.X, top.page.Y, top.page.W, top.page.H, false);
  storeGeneralRects(t, view);
  EXPECT_EQ(settingsAutoSaveRect, t.autoSave) << "a card wholly in view keeps its rectangle";
  // The reset button ends 12 above the card, which ends 18 above the page's bottom at 54 + 650, so
  // it runs past the view's bottom at 54 + 598.
  ASSERT_GT(t.reset.Y + t.reset.H, view.Y + view.H);
  EXPECT_EQ(settingsResetRect.Y + settingsResetRect.H, view.Y + view.H) << "cut at the view's bottom";
  // Y 654 lies on the button as laid out but below the view, so the stored rectangle, cut at 652,
  // does not hold it.
  const int hiddenY = view.Y + view.H + 2;  // a point of the button under the view
  ASSERT_TRUE(t.reset.contains(t.reset.X + 5, hiddenY));
  EXPECT_EQ(hoverAt(captureLayout(), t.reset.X + 5, hiddenY), 0);
  click({t.reset.X + 5, hiddenY, 1, 1});
  EXPECT_FALSE(resetModalOpen) << "a click under the body does not open the dialog";

  // Scrolled to the end the button is in view and works.
  const GeneralScroll end = generalScroll(body.X, body.Y, body.W, body.H, 1000);
  // The range is 650 − 598 = 52, so a scroll of 1000 is clamped to it.
  ASSERT_EQ(end.scroll, 52);
  const GeneralLayout e = generalLayout(end.page.X, end.page.Y, end.page.W, end.page.H, false);
  storeGeneralRects(e, end.view);
  EXPECT_EQ(settingsResetRect, e.reset);
  // The page top is now 54 − 52, and the button ends 18 + 12 above the page's bottom.
  EXPECT_EQ(e.reset.Y + e.reset.H, 54 - 52 + 650 - 18 - 12);
  click(e.reset);
  EXPECT_TRUE(resetModalOpen);
}

TEST_F(GeneralTab, ResetDialog) {
  pdfTool = PDFTool::Compress;
  pdfStatus = "Siqildi.";
  appSettings.LaunchAtWindowsStartup = true;
  appSettings.LastFolder = "C:\\Hujjatlar";
  appSettings.PDFConvertTarget = pdfConvertTarget = ConvertTarget::Excel;
  proSettings.Theme = "Dark";
  // Non-default values are set in both records, so the reset shows what it changes and what it
  // keeps.
  click(settingsResetRect);
  ASSERT_TRUE(resetModalOpen);
  // The painter is not run here, so the dialog's layout is computed for the main body and its
  // buttons are stored by hand.
  const ResetModalLayout m = resetModalLayout(258, 30, 1098, 828);
  resetConfirmRect = m.confirm;
  resetCancelRect = m.cancel;

  // Only the two buttons are hot; everything else is consumed without effect.
  const LayoutSnapshot s = captureLayout();
  EXPECT_EQ(hoverAt(s, m.confirm.X + 1, m.confirm.Y + 1), hoverResetConfirm);
  EXPECT_EQ(hoverAt(s, m.cancel.X + 1, m.cancel.Y + 1), hoverResetCancel);
  EXPECT_EQ(hoverAt(s, settingsAutoSaveRect.X + 1, settingsAutoSaveRect.Y + 1), 0);
  // While the dialog is open, a click on a card is consumed: AutoSave stays off and the dialog
  // stays open.
  click(settingsAutoSaveRect);
  EXPECT_FALSE(appSettings.AutoSave);
  EXPECT_TRUE(resetModalOpen);

  click(m.cancel);
  EXPECT_FALSE(resetModalOpen);
  EXPECT_EQ(appSettings.LastFolder, "C:\\Hujjatlar") << "cancel resets nothing";

  click(settingsResetRect);
  click(m.confirm);
  // Removing the Run entry runs reg.exe off the UI thread, so the saved start-up value is checked
  // only after settle.
  window.settle();
  EXPECT_FALSE(resetModalOpen);
  EXPECT_EQ(saved().LastFolder, "");
  EXPECT_FALSE(saved().LaunchAtWindowsStartup);
  EXPECT_EQ(pdfConvertTarget, ConvertTarget::JPG);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_EQ(pdfStatus, "Rasm fayllarini tanlang.") << "the default tool's status after the reset";
  ASSERT_FALSE(regRuns.empty());
  EXPECT_EQ(regRuns.back()[0], "delete") << "the Run entry is removed";
  EXPECT_EQ(proSettings.Theme, "Dark") << "professional.json is not touched";
}

// A chip clicked while a PDF job runs changes the setting, never that job's result.
class GeneralTabDuringAJob : public GeneralTab {
 protected:
  // Collects the jobs the worker posts so the test can deliver the last one as the window would.
  WorkerHarness h;
  TempDir out;
  std::vector<std::string> offered;
  void SetUp() override {
    GeneralTab::SetUp();
    // Turns the folder memory off before the job, so the file dialog is the only place the result
    // goes.
    appSettings.RememberLastFolder = false;
    DialogSeam d;
    d.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return 1;
    };
    // Records the file name offered to each save dialog and answers with Umumiy.pdf in the
    // temporary folder.
    d.fileDialog = [this](const FileDialogRequest& r) {
      offered.push_back(bufferText(r.fileName));
      FileDialogReply reply{true, toUTF16(out.file("Umumiy.pdf"))};
      // The reply's buffer ends with a NUL, as a dialog's file buffer does.
      reply.buffer.push_back(u'\0');
      return reply;
    };
    seam.emplace(d);
    // Starts with no job running and with empty Office inputs and results, so the conversion below
    // is the only one.
    pdfBusy = converting = false;
    officeFiles.clear();
    officeCombinedResult.clear();
    officeSeparateResults.clear();
  }
  void TearDown() override {
    officeFiles.clear();
    GeneralTab::TearDown();
  }
};

TEST_F(GeneralTabDuringAJob, OfficeModeChipLeavesTheRunningJobCombined) {
  for (const char* name : {"Hisobot.docx", "Reja.xlsx"}) {
    ASSERT_TRUE(writeFile(out.file(name), "x"));
    officeFiles.push_back(out.file(name));
  }
  PDFServiceMocks services;
  services.mergeAPI.reply = MockMergeAPI::replyOf("%PDF-joined");
  // The stub converts each file to "%PDF-one". On the last file it clicks the Separate chip and
  // the Compress tool chip while the job still runs.
  officeToPDF = [this](const std::string&, int k, int n) -> Result<std::string> {
    if (k == n - 1) {
      click(settingsOfficeModeRects[1]);  // "Alohida PDF" while the job runs
      click(settingsDefaultToolRects[3]);  // and another default tool
    }
    return std::string("%PDF-one");
  };
  pdfTool = PDFTool::Office;
  officePDFMode = appSettings.OfficePDFMode = PDFMode::Combined;
  // The job is started in combined mode; the chips clicked inside the stub change the setting and
  // the saved file at once.
  startOfficePDFConversion();
  ASSERT_TRUE(pdfBusy);
  EXPECT_EQ(officePDFMode, PDFMode::Separate);
  EXPECT_EQ(saved().OfficePDFMode, PDFMode::Separate);

  // The window's end of the job: the tool it started for comes back, then the result is saved.
  ASSERT_FALSE(h.posted.empty());
  // Delivering the posted end message brings back the Office tool the job started for. It then
  // offers one combined save, which receives the merge service's reply.
  ASSERT_TRUE(handleJobMessage(h.posted.back()));
  EXPECT_EQ(pdfTool, PDFTool::Office);
  ASSERT_EQ(offered.size(), 1u) << "one combined PDF, as the job was started";
  EXPECT_EQ(readFile(out.file("Umumiy.pdf")).value_or(""), "%PDF-joined");
  EXPECT_TRUE(officeSeparateResults.empty());
  EXPECT_EQ(pdfStatus, "Tayyor! Umumiy PDF muvaffaqiyatli saqlandi.");
}

}  // namespace
