/*
 * Tests for the help page's plain values and its click handling: the item texts, the heights,
 * layout, wheel steps, scroll bar and arrow worked out to the pixel, the hover order and the
 * clicks. The texts are checked against labels taken from the PDF tool tabs, the workspaces and
 * the settings tabs, so a renamed control fails here until its help text follows. The hover and
 * click tests write the shared rectangles from help.h the way a paint would, then reset that
 * shared state at the end.
 */
#include "paint/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/endpoints.h"
#include "core/shared/dialogs.h"
#include "core/wininteg.h"
#include "paint/links.h"
#include "paint/pdfpage.h"
#include "paint/pdftools.h"
#include "paint/settings_page.h"
#include <string_view>

namespace {

// Value-initialised, so every item is closed; used where the body heights cannot matter.
constexpr std::array<bool, helpItemCount> allClosed{};

TEST(HelpTexts, LengthsAndApostrophes) {
  for (const HelpItem& it : helpItems()) {
    std::string_view body = it.body;
    // size() counts UTF-8 bytes, not letters, so each ‘ or « in a body uses more than one byte of
    // this 480 to 940 range.
    EXPECT_GE(body.size(), 480u) << it.title;
    EXPECT_LE(body.size(), 940u) << it.title;
    // The program's own apostrophes only: a typewriter one would be a typing slip.
    std::string all = std::string(it.title) + it.subtitle + it.body;
    // The texts use the multi-byte ‘ letter, which never matches the single byte searched for
    // here.
    EXPECT_EQ(all.find('\''), std::string::npos) << it.title;
    EXPECT_EQ(all.find('`'), std::string::npos) << it.title;
  }
}

TEST(HelpTexts, StateWhatTheProgramDoes) {
  const auto& items = helpItems();
  struct Case {
    int item;
    const char* needle;
  };
  // Each needle must appear in that item's body only; the title and subtitle are not searched. The
  // indexes follow the order of helpItems().
  for (const Case& c : {Case{0, "F1"}, Case{0, "Ctrl+T"}, Case{0, "Ctrl+Shift+P"}, Case{0, "Ctrl+O"},
                        Case{0, "Ctrl+S"}, Case{0, "Ctrl+Enter"}, Case{0, "Ctrl+Shift+C"},
                        Case{0, "Ctrl+A"}, Case{0, "Tab"}, Case{0, "Ctrl+Alt+L"}, Case{0, "Ctrl+Alt+K"},
                        Case{0, "tashqi xizmatga"}, Case{1, "Dokvela - Lotinga o‘girish"},
                        Case{1, "Dokvela - Kirillga o‘girish"}, Case{1, "Dokvela bilan PDF qilish"},
                        Case{1, "Dokvela - Siqish"}, Case{1, "Windows 11"}, Case{3, "50 MB"},
                        Case{4, "20 tagacha"}, Case{9, "Ctrl+Z"}, Case{0, "Esc"},
                        Case{2, "«Lug‘atsiz qisqartmalarni saqlash»"}, Case{1, "yangi joyidan bir marta ishga tushiring"}}) {
    // items[] is indexed with size_t, so every item number in the cases must stay below
    // helpItemCount.
    EXPECT_NE(std::string_view(items[size_t(c.item)].body).find(c.needle), std::string_view::npos)
        << c.item << " " << c.needle;
  }
  // Steps 1..5 in the how-to items.
  for (int i = 3; i < helpItemCount; i++)
    for (const char* step : {"1. ", "2. ", "3. ", "4. ", "5. "})
      EXPECT_NE(std::string_view(items[size_t(i)].body).find(step), std::string_view::npos) << i;
}

// Every item says what the screen says: the tabs, buttons, levels, modes and settings sections by
// their own names, and where each tool's files go.
TEST(HelpTexts, NameWhatTheScreenShows) {
  const auto& items = helpItems();
  // Searches only the body, as a plain substring.
  auto has = [&](int item, std::string_view needle) {
    return std::string_view(items[size_t(item)].body).find(needle) != std::string_view::npos;
  };
  // The body must name each control in guillemets, exactly as the screen spells it.
  auto quoted = [](std::string_view s) { return "«" + std::string(s) + "»"; };
  struct Tool {
    int item;
    PDFTool tool;
  };
  // Every tab of pdfToolTabTable() with the given tool is checked, so a tool with two tabs needs
  // both names; a tool with no tab checks nothing.
  for (const Tool& t : {Tool{4, PDFTool::Images}, Tool{5, PDFTool::Office}, Tool{6, PDFTool::Merge},
                        Tool{7, PDFTool::Compress}, Tool{8, PDFTool::Convert}, Tool{9, PDFTool::Edit},
                        Tool{0, PDFTool::OCR}})
    for (const PDFToolTab& tab : pdfToolTabTable()) {
      if (tab.tool != t.tool) continue;
      EXPECT_TRUE(has(t.item, quoted(tab.title))) << t.item << " " << tab.title;
    }
  struct Workspace {
    int item;
    PDFWorkspaceKind kind;
  };
  for (const Workspace& w : {Workspace{4, PDFWorkspaceKind::Images}, Workspace{5, PDFWorkspaceKind::Office},
                             Workspace{7, PDFWorkspaceKind::Compress}, Workspace{8, PDFWorkspaceKind::Convert}}) {
    // The workspace's add button label must appear in guillemets, and for all but Convert so must
    // every choice's title.
    EXPECT_TRUE(has(w.item, quoted(pdfWorkspaceText(w.kind).addLabel))) << w.item;
    if (w.kind == PDFWorkspaceKind::Convert) continue;  // the formats are named without quotes
    for (const PDFChoice& c : pdfWorkspaceChoices(w.kind))
      EXPECT_TRUE(has(w.item, quoted(c.title))) << w.item << " " << c.title;
  }
  EXPECT_FALSE(has(7, "kuchli"));
  EXPECT_FALSE(has(4, "keraksiz rasm"));  // there is no control that removes one image
  // Every settings section's label must appear in item 2; settingsTabs needs at least four entries
  // for the check below.
  for (const SettingsTabInfo& tab : settingsTabs) EXPECT_TRUE(has(2, quoted(tab.label))) << tab.label;
  EXPECT_TRUE(has(1, quoted(settingsTabs[3].label)));  // the Explorer switch's section
  EXPECT_TRUE(has(2, "SHA-256"));
  // The editor replaces and deletes text; it adds none and changes no style.
  for (std::string_view subtitle : {std::string_view(items[9].subtitle), pdfToolTabTable()[5].subtitle}) {
    EXPECT_EQ(subtitle.find("qo‘shish"), std::string_view::npos) << subtitle;
    EXPECT_EQ(subtitle.find("uslub"), std::string_view::npos) << subtitle;
  }
  // The outside services each tool sends files to, and what runs on the computer.
  struct Service {
    int item;
    std::string_view name;
  };
  // Service names are plain substrings, without guillemets; an item may be listed more than once.
  for (const Service& c : {Service{4, "PNG2PDF"}, Service{5, "PDF24"}, Service{6, "iLovePDF"}, Service{6, "Folvex"},
                           Service{7, "iLovePDF"}, Service{8, "iLovePDF"}, Service{8, "PowerShell"},
                           Service{8, "Microsoft Office"}, Service{9, "Sejda"}, Service{2, "Tavrexa"}})
    EXPECT_TRUE(has(c.item, c.name)) << c.item << " " << c.name;
  // Items 1, 2 and 3 are not required to mention the Internet.
  for (int i : {0, 4, 5, 6, 7, 8, 9}) EXPECT_TRUE(has(i, "Internet")) << i;
}

TEST(HelpGeometry, BodyAndContentHeight) {
  // A 780-wide page measures bodies 54 px narrower, at 726.
  EXPECT_EQ(helpBodyMeasureWidth(780), 726);
  struct Body {
    int measured;
    bool compact;
    int height;
  };
  // By these cases the height is the measured text plus 62, with a floor of 210 in normal mode
  // (148 gives 210, 149 gives 211) and of 232 in compact mode (100 gives 232, 300 gives 362).
  for (const Body& b : {Body{100, false, 210}, Body{148, false, 210}, Body{149, false, 211},
                        Body{100, true, 232}, Body{300, true, 362}}) {
    EXPECT_EQ(helpBodyHeight(b.measured, b.compact), b.height) << b.measured;
  }
  std::array<int, helpItemCount> bodies{};
  bodies.fill(250);
  // Normal: 8 + 10*70 + 10*10 + 194 + 8; compact: 4 + 10*64 + 10*8 + 188 + 4.
  EXPECT_EQ(helpContentHeightOf(bodies, allClosed, false), 1010);
  EXPECT_EQ(helpContentHeightOf(bodies, allClosed, true), 916);
  std::array<bool, helpItemCount> open{};
  open[0] = open[9] = true;
  // Opening items 0 and 9 adds their two 250-px bodies: 1010 + 500.
  EXPECT_EQ(helpContentHeightOf(bodies, open, false), 1510);
}

TEST(HelpScroll, ClampAndWheel) {
  struct Case {
    int scroll, delta, content, h, want;
  };
  for (const Case& c : {
           // A negative delta scrolls down; each full 120 notch moves 72 px. With 1010 of content
           // in 600 the end is 410, so 380 plus three notches stops there, and -250 counts as two
           // notches, 144.
           Case{0, -120, 1010, 600, 72},     // one notch down
           Case{72, 120, 1010, 600, 0},      // and back up
           Case{0, -119, 1010, 600, 0},      // less than a notch: no move
           Case{100, 119, 1010, 600, 100},   //
           Case{0, -240, 1010, 600, 144},    // two notches
           Case{380, -360, 1010, 600, 410},  // clamped to the end
           Case{10, 360, 1010, 600, 0},      // clamped to the top
           Case{0, -120, 500, 600, 0},       // content fits: never scrolls
           Case{0, -250, 1010, 600, 144},    // integer notches only
       }) {
    EXPECT_EQ(helpWheelScroll(c.scroll, c.delta, c.content, c.h), c.want) << c.scroll << " " << c.delta;
  }
  // Clamping alone: below 0 gives 0, past the end gives content - h, and content shorter than the
  // viewport gives 0.
  EXPECT_EQ(clampHelpScroll(-5, 1010, 600), 0);
  EXPECT_EQ(clampHelpScroll(900, 1010, 600), 410);
  EXPECT_EQ(clampHelpScroll(900, 300, 600), 0);
}

TEST(HelpScroll, ClosingTheLastItemPullsTheScrollBack) {
  std::array<int, helpItemCount> bodies{};
  bodies.fill(300);
  std::array<bool, helpItemCount> open{};
  open[9] = true;
  const int h = 900;
  // 1010 with everything closed plus item 9's 300.
  int content = helpContentHeightOf(bodies, open, false);  // 1310
  int scroll = 0;
  // Twenty notches would be 1440 px; the clamp stops the wheel at 1310 - 900 = 410.
  for (int i = 0; i < 20; i++) scroll = helpWheelScroll(scroll, -120, content, h);
  EXPECT_EQ(scroll, content - h);  // the wheel reaches the end of the opened item
  open[9] = false;
  content = helpContentHeightOf(bodies, open, false);
  scroll = clampHelpScroll(scroll, content, h);
  EXPECT_EQ(scroll, content - h);  // no empty space below the content
  // After closing, 1010 - 900 = 110, so a scroll of 410 must come back to 110.
  EXPECT_EQ(scroll, 110);
}

TEST(HelpGeometry, Layout) {
  std::array<int, helpItemCount> bodies{};
  bodies.fill(250);
  std::array<bool, helpItemCount> open{};
  open[1] = true;
  // Page at x 200, y 50, 780 wide, scrolled by 30. Headers sit 2 px in and are w - 14 = 766 wide;
  // the first starts at 50 + 8 margin - 30 = 28.
  HelpLayout l = helpLayout(200, 50, 780, 30, bodies, open, false);
  EXPECT_EQ(l.items[0].header, (Rect{202, 28, 766, 70}));
  // 28 + 70 header + 10 gap. The open item's box is 70 + 250 high, so item 2 starts at 108 + 320 +
  // 10 = 438, and each closed item after it adds 80.
  EXPECT_EQ(l.items[1].header, (Rect{202, 108, 766, 70}));
  EXPECT_EQ(l.items[1].box, (Rect{202, 108, 766, 320}));
  EXPECT_EQ(l.items[2].header, (Rect{202, 438, 766, 70}));
  EXPECT_EQ(l.items[9].header.Y, 438 + 7 * 80);
  EXPECT_EQ(l.contact, (Rect{202, 438 + 8 * 80, 766, 194}));
  // 780 wide with a 110-px photo: two cards of 291 px.
  EXPECT_EQ(l.phone, (Rect{354, l.contact.Y + 128, 291, 42}));
  EXPECT_EQ(l.telegram, (Rect{200 + 110 + 291 + 56, l.contact.Y + 128, 291, 42}));
  // Without the maker's phone number its card is left out and the Telegram card takes its place.
  HelpLayout np = helpLayout(200, 50, 780, 30, bodies, open, false, false);
  EXPECT_EQ(np.phone, Rect{});
  EXPECT_EQ(np.telegram, (Rect{354, l.contact.Y + 128, 291, 42}));
}

TEST(HelpGeometry, ContactCardWidths) {
  struct Case {
    int w, ps, phone, telegram;
  };
  // These cases fit a text column of w - ps - 76, less a 12-px gap, split in two with the odd
  // pixel going to Telegram: 837 and 110 give 651 - 12 = 639, split 319 and 320. From 838 up the
  // widths stay fixed at 310 and 330.
  for (const Case& c : {Case{780, 110, 291, 291}, Case{837, 110, 319, 320}, Case{838, 110, 310, 330},
                        Case{1400, 110, 310, 330}, Case{700, 96, 258, 258}, Case{701, 96, 258, 259}}) {
    HelpCardWidths got = helpCardWidths(c.w, c.ps);
    EXPECT_EQ(got.phone, c.phone) << c.w;
    EXPECT_EQ(got.telegram, c.telegram) << c.w;
  }
}

TEST(HelpScroll, ScrollBar) {
  EXPECT_EQ(helpScrollBar(0, 0, 800, 600, 600, 0).thumb, Rect{});  // content fits: no bar
  struct Case {
    int h, content, scroll;
    Rect thumb;
  };
  for (const Case& c : {
           // The track is 7 px from the right edge, 4 wide, with 4 px kept top and bottom. The
           // thumb is h * trackH / content, at least 48, and moves over trackH - thumbH as scroll
           // goes from 0 to content - h: at 300 that is 4 + 300 * 296 / 600 = 152.
           Case{600, 1200, 0, {793, 4, 4, 296}},       // 600*592/1200
           Case{600, 1200, 600, {793, 300, 4, 296}},   // at the end: 4 + 600*(600-296-8)/600
           Case{600, 1200, 300, {793, 152, 4, 296}},   //
           Case{600, 20000, 0, {793, 4, 4, 48}},       // at least 48
           Case{600, 20000, 19400, {793, 548, 4, 48}}, //
       }) {
    HelpScrollBar b = helpScrollBar(0, 0, 800, c.h, c.content, c.scroll);
    EXPECT_EQ(b.track, (Rect{793, 4, 4, c.h - 8}));
    EXPECT_EQ(b.thumb, c.thumb) << c.content << " " << c.scroll;
  }
}

TEST(HelpGeometry, AccordionArrow) {
  using P = std::array<Point, 3>;
  // The box centre is (117, 217). A closed arrow has its 12-px base 3 px above the centre and its
  // tip 4 px below; an open one mirrors this (base at 220, tip at 213).
  EXPECT_EQ(accordionArrowPoints(100, 200, 34, 34, false), (P{{{111, 214}, {123, 214}, {117, 221}}}));
  EXPECT_EQ(accordionArrowPoints(100, 200, 34, 34, true), (P{{{111, 220}, {123, 220}, {117, 213}}}));
}

TEST(HelpHover, TargetsInOrder) {
  HelpLayout l = helpLayout(200, 50, 780, 0, {}, allClosed, false);
  // helpHoverTargets reads the stored rectangles, so the test writes them as drawHelpPage would.
  for (int i = 0; i < helpItemCount; i++) helpItemRects[size_t(i)] = l.items[size_t(i)].header;
  helpPhoneRect = l.phone;
  helpTelegramRect = l.telegram;
  std::vector<HoverTarget> t = helpHoverTargets();
  ASSERT_EQ(t.size(), 12u);
  // Ids run 301 to 310 for the items, then 320 for Telegram and 321 for the phone; the layout here
  // keeps the phone card.
  EXPECT_EQ(t[0].id, 301);
  EXPECT_EQ(t[9].id, 310);
  EXPECT_EQ(t[10].id, 320);
  EXPECT_EQ(t[10].r, l.telegram);
  EXPECT_EQ(t[11].id, 321);
}

TEST(HelpClicks, TogglesInsideTheViewportAndReportsLinkFailures) {
  linkHooks().open = openExternalURL;  // blank addresses fail before any process starts
  // An empty phone link and a one-space Telegram address, so both card clicks fail and each shows
  // an error box.
  setEndpointOverrides({{"contact.phone_link", ""}, {"contact.telegram_profile", " "}});
  std::vector<MessageBoxRequest> boxes;
  // Captures each message box instead of showing it and answers 1.
  ScopedDialogSeam seam({[&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return 1;
  }, {}, {}});
  helpOpen = {};
  helpViewportRect = {200, 50, 780, 600};
  helpScroll = 0;
  // Laid out at scroll 40 while helpScroll is 0: clicks use only the stored rectangles and the
  // viewport, never helpScroll.
  HelpLayout l = helpLayout(200, 50, 780, 40, {}, allClosed, false);
  for (int i = 0; i < helpItemCount; i++) helpItemRects[size_t(i)] = l.items[size_t(i)].header;
  helpPhoneRect = l.phone;
  helpTelegramRect = l.telegram;
  // Item 0's header runs from y 18 to 88: only its visible part (from y 50) takes clicks.
  EXPECT_FALSE(helpClickAt(300, 30));
  EXPECT_FALSE(helpOpen[0]);
  EXPECT_TRUE(helpClickAt(300, 60));
  EXPECT_TRUE(helpOpen[0]);
  // The scroll is clamped with the last measured height.
  helpScroll = 900;
  helpContentHeight = 1000;
  EXPECT_TRUE(helpClickAt(300, 60));
  EXPECT_FALSE(helpOpen[0]);
  EXPECT_EQ(helpScroll, 400);
  // x 100 lies left of the viewport, which starts at 200.
  EXPECT_FALSE(helpClickAt(100, 60));  // left of the page
  EXPECT_TRUE(boxes.empty());

  // With every item closed the cards sit at y 946, below a 600-tall viewport ending at 650, so the
  // viewport is made taller for the cards to take clicks.
  helpViewportRect = {200, 50, 780, 1200};
  EXPECT_TRUE(helpClickAt(l.phone.X + 5, l.phone.Y + 5));
  EXPECT_TRUE(helpClickAt(l.telegram.X + 5, l.telegram.Y + 5));
  ASSERT_EQ(boxes.size(), 2u);
  // Boxes arrive in click order, phone first.
  EXPECT_EQ(boxes[0].caption, "Dokvela");
  EXPECT_EQ(boxes[0].text, "Telefon havolasini ochib bo‘lmadi.\n\n" + std::string(linkNotSetText));
  EXPECT_EQ(boxes[1].text, "Telegram profilini ochib bo‘lmadi.\n\n" + std::string(linkNotSetText));
  EXPECT_NE(boxes[0].flags & mbIconError, 0u);
  // Shared state is reset so later tests start with no overrides, every item closed and no scroll.
  setEndpointOverrides({});
  helpOpen = {};
  helpScroll = 0;
}

}  // namespace
