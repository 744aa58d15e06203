// Draws each widget into a 32-bit memory bitmap in each look and probes the pixels the looks
// fix: fills, borders, toggle states. Glyph pixels are never probed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/process.h"
#include "paint/kit/kit_looks.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/signs_win.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"

namespace {
// A 32-bit top-down DIB section selected into a memory DC, 400×200 by default, so tests read
// pixels straight from bits at index y * w + x; every pixel starts untouched so a probe tells
// painted from unpainted.
struct Canvas {
  int w, h;
  HDC dc{};
  HBITMAP bmp{};
  HGDIOBJ old{};
  uint32_t* bits{};
  Canvas(int w_ = 400, int h_ = 200) : w(w_), h(h_) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bmp);
    for (int i = 0; i < w * h; ++i) bits[i] = 0x00FF00FF;  // magenta: untouched
  }
  // The bitmap is swapped back out before it is deleted, since GDI does not delete a bitmap still
  // selected into a DC.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // GdiFlush makes batched GDI drawing reach the bits before they are read; the shifts take red
  // from bits 16–23 and blue from bits 0–7. x must lie in [0, w) and y in [0, h): nothing checks
  // it.
  Color at(int x, int y) const {
    GdiFlush();
    uint32_t p = bits[y * w + x];
    return rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};
// A 32-bit DIB pixel is 0x00RRGGBB, so the fill 0x00FF00FF reads back as red 255, green 0, blue
// 255, this colour.
constexpr Color untouched = RGB(255, 0, 255);

// Sets the look for one test and restores Blue afterwards.
struct Look {
  explicit Look(const char* choice) {
    themeChoice = choice;
    // Only the exact choice "Dark" turns dark colours on; any other choice here, "System"
    // included, leaves them off.
    darkTheme = std::string_view(choice) == "Dark";
  }
  ~Look() {
    themeChoice = "Blue";
    darkTheme = false;
  }
};

class KitDraw : public ::testing::Test {
 protected:
  // The fonts are globals created once for the whole suite; tests pass them to drawing calls and
  // signSize.
  static void SetUpTestSuite() {
    fontBody = createFont(-13, 400);
    fontLabel = createFont(-15, 600);
    fontSmall = createFont(-12, 400);
    fontButton = createFont(-16, 650);
    fontSection = createFont(-18, 650);
    fontCardTitle = createFont(-16, 650);
  }
  // Each test starts with no registered click actions and the mouse at (-1, -1), outside every
  // widget drawn here, so nothing is hot unless a test moves it.
  void SetUp() override {
    proActions.clear();
    mousePos = {-1, -1};
  }
};

const char* looks[] = {"Blue", "Light", "Dark"};
// Picks the column of a three-colour row by first letter: "Blue" 0, "Light" 1, anything else 2, in
// the order of looks.
int lookIndex(const char* l) { return l[0] == 'B' ? 0 : l[0] == 'L' ? 1 : 2; }
}  // namespace

TEST_F(KitDraw, PrimitivesFillAndBorderPerLook) {
  struct Probe {
    Color colour;
    Color want[3];  // Blue, Light, Dark
  } probes[] = {
      {RGB(255, 255, 255), {RGB(255, 255, 255), RGB(248, 249, 251), RGB(27, 35, 50)}},
      {RGB(238, 245, 255), {RGB(238, 245, 255), RGB(248, 249, 251), RGB(27, 35, 50)}},
      // A colour with a tone of its own (an edge) keeps it in the light look; the dark look
      // raises it as far as it needs to stand out from the card nearly as on white.
      {RGB(200, 210, 220), {RGB(200, 210, 220), RGB(200, 210, 220), RGB(50, 61, 80)}},
      {RGB(37, 99, 235), {RGB(37, 99, 235), RGB(37, 99, 235), RGB(37, 99, 235)}},
  };
  for (const char* l : looks) {
    Look look(l);
    for (const auto& p : probes) {
      Canvas c;
      // The rectangle at (10, 10) sized 50×20 covers x 10–59 and y 10–29, which is why (59, 29) is
      // inside and (60, 30) is not.
      fillRect(c.dc, 10, 10, 50, 20, p.colour);
      EXPECT_EQ(c.at(10, 10), p.want[lookIndex(l)]) << l;
      EXPECT_EQ(c.at(59, 29), p.want[lookIndex(l)]) << l;
      EXPECT_EQ(c.at(60, 30), untouched);  // right and bottom are exclusive
      // (150, 30) is inside the 100×40 shape at (100, 10); (150, 10) is on its top edge.
      drawRounded(c.dc, 100, 10, 100, 40, 12, p.colour, RGB(20, 56, 118), 1);
      EXPECT_EQ(c.at(150, 30), p.want[lookIndex(l)]) << l;
      EXPECT_EQ(c.at(150, 10), RGB(20, 56, 118)) << l;  // dark colours never change as surfaces
      // The outline paints only its edge: the middle stays untouched while the top edge at y 10
      // takes the colour themed as a surface.
      drawRoundedOutline(c.dc, 250, 10, 100, 40, 12, p.colour, 2);
      EXPECT_EQ(c.at(300, 30), untouched);
      EXPECT_EQ(c.at(300, 10), p.want[lookIndex(l)]) << l;
    }
  }
}

TEST_F(KitDraw, UnthemedShapes) {
  Look look("Dark");
  Canvas c;
  // Under the dark look a white circle stays white: only fills and borders of rectangles and
  // rounded shapes are themed.
  drawCircle(c.dc, 50, 50, 10, RGB(255, 255, 255), RGB(255, 255, 255));
  EXPECT_EQ(c.at(50, 50), RGB(255, 255, 255));
  drawCircleOutline(c.dc, 100, 50, 10, RGB(255, 255, 255), 2);
  EXPECT_EQ(c.at(100, 50), RGB(9, 94, 201));
  drawLine(c.dc, 150, 40, 190, 40, RGB(250, 250, 250), 1);
  EXPECT_EQ(c.at(170, 40), RGB(250, 250, 250));
  // Two points enclose no area, so nothing is painted; the three-point triangle below fills its
  // inside (230, 25).
  drawFilledPolygon(c.dc, {{200, 10}, {260, 10}}, RGB(250, 250, 250), RGB(250, 250, 250));
  EXPECT_EQ(c.at(230, 10), untouched);
  drawFilledPolygon(c.dc, {{200, 10}, {260, 10}, {230, 60}}, RGB(240, 240, 240), RGB(1, 2, 3));
  EXPECT_EQ(c.at(230, 25), RGB(240, 240, 240));
  drawIcon(c.dc, 300, 10, nullptr, 32);
  EXPECT_EQ(c.at(310, 20), untouched);
}

// The signs the test fonts lack, drawn as shapes where the font would draw a box: pixels of the
// text's colour (themed as a text's) inside the sign's square, none outside it, and the four
// corners empty, which a box's outline never leaves them.
TEST_F(KitDraw, SignsAreShapesNotBoxes) {
  struct Case {
    Sign sign;
    int size;
  } cases[] = {{Sign::Warning, 12}, {Sign::Undo, 16}, {Sign::Edit, 15}, {Sign::Warning, 20}};
  for (const char* l : looks) {
    Look look(l);
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(l) + " sign " + std::to_string(int(k.sign)) + " size " + std::to_string(k.size));
      Canvas c(60, 60);
      const int x = 20, y = 20, s = k.size;
      const Color colour = rgb(157, 76, 35);
      drawSign(c.dc, k.sign, x, y, s, colour);
      int inside = 0, other = 0;
      for (int py = 0; py < 60; ++py)
        for (int px = 0; px < 60; ++px) {
          const Color p = c.at(px, py);
          if (p == untouched) continue;
          const bool in = px >= x && px < x + s && py >= y && py < y + s;
          // The expected colour is read under the current Look: in Dark, rgb(157, 76, 35) has red
          // under 160, green under 170 and blue under 220, so it is expected as rgb(214, 226,
          // 245).
          if (in && p == themeText(colour)) ++inside;
          else ++other;
        }
      // At least size pixels, e.g. 12 for the smallest case, so a sign shrunk to a dot fails.
      EXPECT_GE(inside, s) << "the sign is drawn in its colour";
      EXPECT_EQ(other, 0) << "and nothing else, nowhere else";
      for (auto [cx, cy] : {std::pair{x, y}, {x + s - 1, y}, {x, y + s - 1}, {x + s - 1, y + s - 1}})
        EXPECT_EQ(c.at(cx, cy), untouched) << cx - x << "," << cy - y;
    }
  }
  // A label led by a sign: the sign left of the label, both inside the button.
  Canvas c(200, 60);
  drawSignedLabel(c.dc, Sign::Undo, "Bekor", 10, 10, 120, 40, fontButton, rgb(20, 56, 118));
  const int s = signSize(c.dc, fontButton);
  // fontButton is created with height -16, and its em height, tmHeight minus tmInternalLeading,
  // comes to 16.
  EXPECT_EQ(s, 16);
  // Starting at 200 makes an empty drawing fail the upper bound below.
  int leftmost = 200;
  for (int py = 10; py < 50; ++py)
    for (int px = 0; px < 200; ++px)
      if (c.at(px, py) != untouched) leftmost = std::min(leftmost, px);
  EXPECT_GT(leftmost, 10) << "centred, not at the edge";
  EXPECT_LT(leftmost, 70);
}

TEST_F(KitDraw, Spinner) {
  Canvas c;
  fillRect(c.dc, 0, 0, 400, 200, RGB(20, 73, 162));
  // With step 3 only the dot below the centre is white; the dot 10 pixels right of the centre
  // keeps the dim colour.
  drawSpinner(c.dc, 100, 100, 3);
  EXPECT_EQ(c.at(100, 110), RGB(255, 255, 255));  // dot 3, straight down
  EXPECT_EQ(c.at(110, 100), RGB(160, 194, 239));
  // Step 12 matches none of the dots 0–11, so every dot at spinnerDot's positions is dim.
  drawSpinner(c.dc, 200, 100, 12);
  for (int i = 0; i < 12; ++i) {
    Point p = spinnerDot(i, 200, 100);
    EXPECT_EQ(c.at(p.X, p.Y), RGB(160, 194, 239)) << i;
  }
}

TEST_F(KitDraw, ActionButtonStates) {
  Color accent = RGB(37, 99, 235);
  // In Light and Dark the pale colours follow themeSurfaceFor: the hot secondary fill RGB(237,
  // 242, 253) has mean 244, over 235 and over 242, so it becomes the light ground and the dark
  // card; the border RGB(180, 201, 248) has red 180, not above 180 or 185, so it stays in every
  // look.
  struct Case {
    bool primary, enabled, hot;
    Color fill[3], border[3];
  } cases[] = {
      {true, true, false, {accent, accent, accent}, {accent, accent, accent}},
      {true, true, true, {RGB(28, 77, 183), RGB(28, 77, 183), RGB(28, 77, 183)}, {RGB(28, 77, 183), RGB(28, 77, 183), RGB(28, 77, 183)}},
      {false, true, false, {RGB(255, 255, 255), RGB(248, 249, 251), RGB(27, 35, 50)}, {RGB(180, 201, 248), RGB(180, 201, 248), RGB(180, 201, 248)}},
      {false, true, true, {RGB(237, 242, 253), RGB(248, 249, 251), RGB(27, 35, 50)}, {accent, accent, accent}},
      {true, false, true, {RGB(242, 245, 249), RGB(248, 249, 251), RGB(27, 35, 50)}, {RGB(221, 228, 237), RGB(221, 228, 237), RGB(38, 49, 68)}},
  };
  for (const char* l : looks) {
    Look look(l);
    for (const auto& k : cases) {
      Canvas c;
      proActions.clear();
      // (150, 30) lies inside the button at x 100–299, y 10–49, so the button is hot; (-1, -1)
      // lies outside it.
      mousePos = k.hot ? Point{150, 30} : Point{-1, -1};
      int runs = 0;
      actionButton(c.dc, 100, 10, 200, 40, "Nusxa", "copy", accent, k.primary, k.enabled, [&] { ++runs; });
      // (104, 30) is just inside the left edge, past the 1-pixel border; (200, 10) is on the top
      // edge.
      EXPECT_EQ(c.at(104, 30), k.fill[lookIndex(l)]) << l << k.primary << k.enabled << k.hot;
      EXPECT_EQ(c.at(200, 10), k.border[lookIndex(l)]) << l << k.primary << k.enabled << k.hot;
      // Only an enabled button registers a click action; runProActionAt returns whether an action
      // ran at the point, and the callback counts its runs.
      EXPECT_EQ(proActions.size(), k.enabled ? 1u : 0u);
      EXPECT_EQ(runProActionAt(150, 30), k.enabled);
      EXPECT_EQ(runs, k.enabled ? 1 : 0);
    }
  }
}

TEST_F(KitDraw, TogglesPerLook) {
  struct Case {
    bool on;
    Color track[3];
  } cases[] = {
      {true, {RGB(42, 113, 223), RGB(42, 113, 223), RGB(42, 113, 223)}},
      {false, {RGB(204, 214, 229), RGB(204, 214, 229), RGB(47, 58, 77)}},
  };
  for (const char* l : looks) {
    Look look(l);
    for (const auto& k : cases) {
      Canvas c;
      drawToggle(c.dc, 100, 50, 46, 24, k.on);
      // The toggle spans x 100–145 and y 50–73, with y 62 its middle row: the knob is at x + 34
      // when on and x + 12 when off, and the track is probed on the other side.
      int knobX = k.on ? 134 : 112, trackX = k.on ? 106 : 140;
      EXPECT_EQ(c.at(knobX, 62), RGB(255, 255, 255)) << l << k.on;  // the knob is never themed
      EXPECT_EQ(c.at(trackX, 62), k.track[lookIndex(l)]) << l << k.on;
      // (123, 51) is mid-width, one row below the top, and is track, not knob, in both states.
      EXPECT_EQ(c.at(123, 51), k.track[lookIndex(l)]) << l << k.on;
    }
  }
  Canvas c;
  // Every Look has ended here, so the Blue look holds; the accent passed colours the on track.
  drawToggleAccent(c.dc, 100, 50, 46, 24, true, RGB(13, 148, 136));
  EXPECT_EQ(c.at(106, 62), RGB(13, 148, 136));
}

TEST_F(KitDraw, CardsTabsAndButtons) {
  Canvas c(600, 300);
  drawSettingCard(c.dc, 10, 10, 300, 70, true, true, "Avtomatik yangilash", "Har ishga tushganda");
  EXPECT_EQ(c.at(14, 45), RGB(249, 252, 255));
  EXPECT_EQ(c.at(150, 10), RGB(150, 189, 242));
  // The card's switch starts 72 pixels left of the card's right edge at 310, at x 238; the knob at
  // +34 and the track at +6 are the same offsets as in TogglesPerLook.
  EXPECT_EQ(c.at(310 - 72 + 34, 45), RGB(255, 255, 255));  // knob on the right: on
  EXPECT_EQ(c.at(310 - 72 + 6, 45), RGB(42, 113, 223));

  drawColorTab(c.dc, 350, 10, 120, 36, "Imlo", true, RGB(124, 58, 237));
  EXPECT_EQ(c.at(354, 28), RGB(124, 58, 237));
  drawColorTab(c.dc, 350, 60, 120, 36, "Imlo", false, RGB(124, 58, 237));
  // An unselected tab fills with the accent blended 92% of the way to white and borders with it
  // 64% of the way.
  EXPECT_EQ(c.at(354, 78), blendColor(RGB(124, 58, 237), RGB(255, 255, 255), 0.92));
  EXPECT_EQ(c.at(410, 60), blendColor(RGB(124, 58, 237), RGB(255, 255, 255), 0.64));
  EXPECT_TRUE(proActions.empty());  // tabs register nothing themselves

  drawFlatButton(c.dc, 10, 100, 150, 40, false, RGB(246, 249, 255), RGB(200, 214, 236), RGB(31, 59, 111), "Tozalash");
  EXPECT_EQ(c.at(14, 120), RGB(246, 249, 255));
  EXPECT_EQ(c.at(85, 100), RGB(200, 214, 236));
  drawFlatButton(c.dc, 10, 150, 150, 40, true, RGB(246, 249, 255), RGB(200, 214, 236), RGB(31, 59, 111), "Tozalash");
  // When hot, the flat button uses the fill RGB(239, 246, 255) and the border RGB(116, 166, 235)
  // instead of the colours passed.
  EXPECT_EQ(c.at(14, 170), RGB(239, 246, 255));
  EXPECT_EQ(c.at(85, 150), RGB(116, 166, 235));
  drawProfessionalButton(c.dc, 200, 100, 150, 40, true, RGB(224, 63, 63), RGB(188, 39, 39), "O‘chirish");
  // When hot, the professional button uses the hover colour for both its fill and its border.
  EXPECT_EQ(c.at(204, 120), RGB(188, 39, 39));
  EXPECT_EQ(c.at(275, 100), RGB(188, 39, 39));

  int clicked = 0;
  proCheck(c.dc, 10, 200, 500, 60, "Oxirgi papkani eslab qolish", false, [&] { ++clicked; });
  EXPECT_EQ(c.at(12, 230), RGB(255, 255, 255));
  EXPECT_EQ(c.at(260, 200), RGB(214, 226, 242));
  // The row's switch starts 61 pixels left of the right edge at 510, at x 449; the knob at +12 and
  // the track at +40 match an off toggle, as at 112 and 140 above.
  EXPECT_EQ(c.at(510 - 61 + 12, 230), RGB(255, 255, 255));  // knob left: off
  EXPECT_EQ(c.at(510 - 61 + 40, 230), RGB(204, 214, 229));
  ASSERT_EQ(proActions.size(), 1u);
  // The registered hit rectangle is the whole row, so a click at (20, 210), far from the switch,
  // still runs the callback.
  EXPECT_EQ(proActions[0].r, (Rect{10, 200, 500, 60}));
  EXPECT_TRUE(runProActionAt(20, 210));
  EXPECT_EQ(clicked, 1);
}

TEST_F(KitDraw, DirectionCardStates) {
  Color teal = RGB(13, 148, 136), violet = RGB(124, 58, 237);
  struct Case {
    const char* title;
    bool selected, hover;
    Color fill, border;
    bool mark;
  } cases[] = {
      {"Lotinchadan kirillchaga", false, false, RGB(255, 255, 255), RGB(214, 226, 242), false},
      {"Lotinchadan kirillchaga", false, true, RGB(240, 253, 250), teal, false},
      {"Kirillchadan lotinchaga", false, true, RGB(248, 245, 255), violet, false},
      {"Lotinchadan kirillchaga", true, false, RGB(236, 253, 250), teal, true},
      {"Kirillchadan lotinchaga", true, true, RGB(245, 243, 255), violet, true},
  };
  for (const auto& k : cases) {
    Canvas c;
    drawDirectionCard(c.dc, 10, 10, 360, 110, k.selected, nullptr, k.title, "Matn", k.hover);
    // (190, 110) is inside the 360×110 card near its bottom; (190, 10) is on its top edge.
    EXPECT_EQ(c.at(190, 110), k.fill) << k.title << k.selected << k.hover;
    EXPECT_EQ(c.at(190, 10), k.border) << k.title << k.selected << k.hover;
    // A 2-pixel pen straddles the edge: it reaches one row above the card's top.
    EXPECT_EQ(c.at(190, 9), k.selected ? k.border : untouched) << "pen 2 when selected";
    // The mark sits 18 pixels in from the right edge at 370 and 18 below the top: violet for a
    // title starting with 'K', teal otherwise, and white where no mark is drawn.
    EXPECT_EQ(c.at(370 - 18, 28), k.mark ? (k.title[0] == 'K' ? violet : teal) : RGB(255, 255, 255));
  }
}

// The radio mark's disc is the card's surface in every look, so an unselected mark is a ring
// on the dark card, not a white disc.
TEST_F(KitDraw, RadioMarkDiscPerLook) {
  for (const char* choice : {"Blue", "Light", "Dark"}) {
    Look look(choice);
    for (const bool selected : {false, true}) {
      Canvas c;
      drawRadioMark(c.dc, 50, 50, 9, 5, selected, RGB(214, 226, 242), RGB(13, 148, 136));
      EXPECT_EQ(c.at(50, 50), selected ? RGB(13, 148, 136) : themeSurface(colorWhite)) << choice << selected;
      // Seven pixels from the centre falls between the dot and the ring; 20 pixels above the
      // centre lies beyond the whole mark.
      EXPECT_EQ(c.at(50 + 7, 50), themeSurface(colorWhite)) << choice << selected;  // between dot and ring
      EXPECT_EQ(c.at(50, 50 - 20), untouched) << choice;
    }
  }
}

// An edit control takes the dark theme (its scroll bar) while the dark look is active, and the
// default again after it; a call in an unchanged look changes nothing.
TEST_F(KitDraw, EditControlFollowsTheLook) {
  // A popup edit with a vertical scroll bar; it is never shown, only themed and queried.
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VSCROLL | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(editControlDark(edit));
  {
    Look blue("Blue");
    themeEditControl(edit);
    EXPECT_FALSE(editControlDark(edit));
  }
  {
    Look dark("Dark");
    themeEditControl(edit);
    EXPECT_TRUE(editControlDark(edit));
    themeEditControl(edit);
    EXPECT_TRUE(editControlDark(edit));
  }
  {
    Look light("Light");
    themeEditControl(edit);
    EXPECT_FALSE(editControlDark(edit));
  }
  themeEditControl(nullptr);  // no control: nothing happens
  DestroyWindow(edit);
}

TEST_F(KitDraw, BlockTitleLeavesIconAreaWithoutIcon) {
  Canvas c;
  drawBlockTitle(c.dc, 10, 10, 300, 60, nullptr, "", "");
  // With no icon and empty texts, (30, 30) in the icon's area stays untouched.
  EXPECT_EQ(c.at(30, 30), untouched);
}

TEST_F(KitDraw, ApplyThemeSetsStateAndBrush) {
  // Reads the colour of the global editBrush through its LOGBRUSH.
  auto brushColour = [] {
    LOGBRUSH lb{};
    GetObjectW(editBrush, sizeof lb, &lb);
    return Color(lb.lbColor);
  };
  applyTheme("Dark");
  EXPECT_TRUE(darkTheme);
  // The dark brush has the dark card colour, and the light one below has the light ground.
  EXPECT_EQ(brushColour(), RGB(27, 35, 50));
  applyTheme("Light");
  EXPECT_FALSE(darkTheme);
  EXPECT_EQ(brushColour(), RGB(248, 249, 251));

  // "System" asks the real registry through reg.exe.
  std::string reg = systemToolPath("reg.exe");
  // Writes AppsUseLightTheme as a DWORD under themeQueryKey, and /f overwrites it without a
  // prompt; a failing ASSERT here ends only the lambda, not the test.
  auto setValue = [&](const char* v) {
    auto r = runProcess({reg, {"add", std::string(themeQueryKey), "/v", "AppsUseLightTheme", "/t", "REG_DWORD", "/d", v, "/f"}});
    ASSERT_TRUE(r && r->ExitCode == 0) << (r ? r->Output : r.error().message());
  };
  // 0 means apps use the dark theme, so the query output holds "0x0" and System turns dark.
  setValue("0");
  applyTheme("System");
  EXPECT_TRUE(darkTheme);
  EXPECT_EQ(brushColour(), RGB(27, 35, 50));
  setValue("1");
  applyTheme("System");
  EXPECT_FALSE(darkTheme);
  setValue("0");
  applyTheme("Blue");
  EXPECT_FALSE(darkTheme) << "only System asks the registry";
  EXPECT_EQ(brushColour(), RGB(255, 255, 255));
  // Deleting the value makes the query fail; the delete's own result is not checked.
  runProcess({reg, {"delete", std::string(themeQueryKey), "/v", "AppsUseLightTheme", "/f"}});
  ThemeQueryAnswer missing = runThemeQuery();
  EXPECT_FALSE(missing.succeeded);  // a failed query means light
  applyTheme("System");
  EXPECT_FALSE(darkTheme);
  // The test ends in the Blue look so later tests start from the default.
  applyTheme("Blue");
}
