#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "paint/kit/kit.h"
#include "paint/kit/kit_looks.h"
#include "paint/kit/theme.h"
#include "tests/contrast.h"
#include "tests/test_env.h"

TEST(Kit, RectContainsAndWin) {
  Rect r{10, 20, 30, 40};
  struct Case {
    int x, y;
    bool in;
  } cases[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 30, false}, {20, 19, false}};
  for (auto c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.in) << c.x << "," << c.y;
  EXPECT_FALSE(Rect{}.contains(0, 0));
  EXPECT_FALSE((Rect{5, 5, 0, 10}.contains(5, 5)));
  WinRect w = r.win();
  EXPECT_EQ(w.left, 10);
  EXPECT_EQ(w.top, 20);
  EXPECT_EQ(w.right, 40);
  EXPECT_EQ(w.bottom, 60);
}

TEST(Kit, ClickRunsFirstTargetFromACopy) {
  proActions.clear();
  std::vector<int> ran;
  addProAction({0, 0, 100, 100}, [&] {
    ran.push_back(1);
    // The action repaints: the list is rebuilt while the action runs.
    proActions.clear();
    for (int i = 0; i < 50; ++i) addProAction({0, 0, 1, 1}, [] {});
  });
  addProAction({0, 0, 100, 100}, [&] { ran.push_back(2); });
  EXPECT_TRUE(runProActionAt(50, 50));
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(proActions.size(), 50u);
  EXPECT_FALSE(runProActionAt(500, 500));
  proActions.clear();
}

TEST(Kit, HotFollowsMouse) {
  Point saved = mousePos;
  mousePos = {-1, -1};
  EXPECT_FALSE(proHot({0, 0, 10, 10}));
  EXPECT_TRUE(proHot({-5, -5, 10, 10}));  // (-1, -1) is an ordinary point
  mousePos = {5, 5};
  EXPECT_TRUE(proHot({0, 0, 10, 10}));
  EXPECT_FALSE(proHot({}));
  mousePos = saved;
}

TEST(Kit, FileSizeWords) {
  struct Case {
    uint64_t n;
    const char* want;
  } cases[] = {{0, "0 B"},           {1023, "1023 B"},        {1024, "1 KB"},      {1536, "2 KB"},
               {1048575, "1024 KB"}, {1048576, "1.0 MB"},     {5767168, "5.5 MB"}};
  for (auto c : cases) EXPECT_EQ(fileSizeWords(c.n), c.want) << c.n;

  TempDir dir;
  ASSERT_TRUE(writeFile(dir.file("a.bin"), std::string(1024, 'x')));
  EXPECT_EQ(fileMeta(dir.file("a.bin")), "1 KB");
  EXPECT_EQ(fileMeta(dir.file("missing.bin")), "");
  EXPECT_EQ(fileMeta(""), "");
}

TEST(Kit, SpinnerDots) {
  EXPECT_EQ(spinnerDot(0, 100, 50), (Point{110, 50}));
  EXPECT_EQ(spinnerDot(3, 100, 50), (Point{100, 60}));  // clockwise on screen: down
  EXPECT_EQ(spinnerDot(6, 100, 50), (Point{90, 50}));
  EXPECT_EQ(spinnerDot(9, 100, 50), (Point{100, 40}));
  EXPECT_EQ(spinnerDot(1, 100, 50), (Point{108, 54}));  // 8.66, 5.0 cut toward zero
}

TEST(KitLooks, ActionButton) {
  Color accent = rgb(37, 99, 235);
  struct Case {
    bool primary, enabled, hot;
    WidgetLook want;
  } cases[] = {
      {true, true, false, {accent, accent, colorWhite, 1}},
      {true, true, true, {rgb(28, 77, 183), rgb(28, 77, 183), colorWhite, 1}},
      {false, true, false, {colorWhite, blendColor(accent, colorWhite, 0.66), accent, 1}},
      {false, true, true, {blendColor(accent, colorWhite, 0.92), accent, accent, 1}},
      {true, false, true, {rgb(242, 245, 249), rgb(221, 228, 237), rgb(155, 169, 188), 1}},
      {false, false, false, {rgb(242, 245, 249), rgb(221, 228, 237), rgb(155, 169, 188), 1}},
  };
  for (auto c : cases) EXPECT_EQ(actionButtonLook(accent, c.primary, c.enabled, c.hot), c.want);
  EXPECT_EQ(actionButtonGlyphRect(100, 10, 200, 40), (Rect{113, 21, 18, 18}));
  EXPECT_EQ(actionButtonLabelRect(100, 10, 200, 40, true), (Rect{136, 10, 154, 40}));
  EXPECT_EQ(actionButtonLabelRect(100, 10, 200, 40, false), (Rect{110, 10, 180, 40}));
}

TEST(KitLooks, SignedLabelCentresSignAndLabelTogether) {
  struct Case {
    int w, signSize, labelW;
    SignedLabelLayout want;
  } cases[] = {
      // 16 + 6 + 50 = 72 in 100: 14 pixels either side; the sign centred on the line.
      {100, 16, 50, {{114, 32, 16, 16}, {136, 20, 64, 40}}},
      {94, 15, 60, {{107, 32, 15, 15}, {127, 20, 67, 40}}},
      // Too wide: from the left edge, the label keeps the rest of the room.
      {60, 16, 80, {{100, 32, 16, 16}, {122, 20, 38, 40}}},
  };
  for (const auto& c : cases) {
    const SignedLabelLayout l = signedLabelLayout(100, 20, c.w, 40, c.signSize, c.labelW);
    EXPECT_EQ(l, c.want) << c.w << " " << c.labelW;
    EXPECT_GE(l.label.X, l.sign.X + l.sign.W + 1) << "the label starts right of the sign";
    EXPECT_EQ(l.label.X + l.label.W, 100 + c.w) << "and has the room to the button's edge";
  }
  EXPECT_EQ(signedTextIndent(12), 16);
}

// A switch card's words: a line each as before where they fit, else as measured, centred
// together and inside the card left of its toggle; a card too low for them keeps the lines.
TEST(KitLooks, SettingCardTextWrapsInsideTheCard) {
  struct Case {
    int h, titleH, subtitleH;
    bool wrap;
  };
  for (const Case& c : {Case{58, 20, 16, false}, Case{58, 0, 0, false}, Case{72, 20, 32, true},
                        Case{90, 40, 32, true}, Case{58, 40, 32, false}}) {
    const Rect card{10, 20, 322, c.h};
    const SettingCardText t = settingCardText(card, c.titleH, c.subtitleH);
    EXPECT_EQ(t.wrap, c.wrap) << c.h << " " << c.titleH << " " << c.subtitleH;
    EXPECT_EQ(t.title.W, settingCardTextW(322));
    EXPECT_LE(t.title.X + t.title.W, card.X + card.W - 72) << "left of the toggle";
    EXPECT_LE(t.title.Y + t.title.H, t.subtitle.Y);
    if (!c.wrap) {
      EXPECT_EQ(t.title, (Rect{28, 20 + (c.h - 42) / 2, 212, 22}));
      EXPECT_EQ(t.subtitle.H, 18);
      continue;
    }
    EXPECT_GE(t.title.H, c.titleH);
    EXPECT_GE(t.subtitle.H, c.subtitleH);
    EXPECT_GE(t.title.Y, card.Y + 4);
    EXPECT_LE(t.subtitle.Y + t.subtitle.H, card.Y + card.H - 4);
  }
}

TEST(KitLooks, TabsTogglesCardsButtons) {
  Color a = rgb(13, 148, 136);
  EXPECT_EQ(colorTabLook(a, true, true), (WidgetLook{a, a, colorWhite, 1}));
  EXPECT_EQ(colorTabLook(a, false, true), (WidgetLook{blendColor(a, colorWhite, 0.82), a, a, 1}));
  EXPECT_EQ(colorTabLook(a, false, false),
            (WidgetLook{rgb(235, 246, 245), blendColor(a, colorWhite, 0.64), a, 1}));

  EXPECT_EQ(toggleLook(10, 20, 46, 24, true), (ToggleLook{rgb(42, 113, 223), {44, 32}}));
  EXPECT_EQ(toggleLook(10, 20, 46, 24, false), (ToggleLook{rgb(204, 214, 229), {22, 32}}));
  EXPECT_EQ(toggleLook(10, 20, 46, 24, true, a), (ToggleLook{a, {44, 32}}));
  EXPECT_EQ(toggleLook(10, 20, 46, 24, false, a).track, rgb(204, 214, 229));

  EXPECT_EQ(settingCardLook(true).fill, rgb(249, 252, 255));
  EXPECT_EQ(settingCardLook(true).border, rgb(150, 189, 242));
  EXPECT_EQ(settingCardLook(false).border, rgb(224, 232, 244));
  EXPECT_EQ(flatButtonLook(true, 1, 2, 3), (WidgetLook{rgb(239, 246, 255), rgb(116, 166, 235), 3, 1}));
  EXPECT_EQ(flatButtonLook(false, 1, 2, 3), (WidgetLook{1, 2, 3, 1}));
  EXPECT_EQ(professionalButtonLook(true, 1, 2), (WidgetLook{2, 2, colorWhite, 1}));
  EXPECT_EQ(professionalButtonLook(false, 1, 2), (WidgetLook{1, 1, colorWhite, 1}));
  EXPECT_EQ(blockTitleIconSize(true), 44);
  EXPECT_EQ(blockTitleIconSize(false), 52);
}

TEST(KitLooks, DirectionCard) {
  Color teal = rgb(13, 148, 136), violet = rgb(124, 58, 237);
  auto plain = directionCardLook("Lotinchadan kirillchaga", false, false);
  EXPECT_EQ(plain.accent, teal);
  EXPECT_EQ(plain.card, (WidgetLook{colorWhite, rgb(214, 226, 242), rgb(34, 61, 109), 1}));
  EXPECT_EQ(plain.subtitle, rgb(114, 132, 160));
  auto hover = directionCardLook("Kirillchadan lotinchaga", false, true);
  EXPECT_EQ(hover.accent, violet);
  EXPECT_EQ(hover.card, (WidgetLook{rgb(248, 245, 255), violet, violet, 1}));
  EXPECT_EQ(directionCardLook("Lotin", false, true).card.fill, rgb(240, 253, 250));
  auto sel = directionCardLook("Kirillchadan", true, true);
  EXPECT_EQ(sel.card, (WidgetLook{rgb(245, 243, 255), violet, violet, 2}));
  EXPECT_EQ(sel.subtitle, blendColor(violet, rgb(94, 112, 145), 0.52));
  EXPECT_EQ(directionCardLook("Lotin", true, false).card.fill, rgb(236, 253, 250));
  EXPECT_EQ(directionCardIconRect(0, 0, 300, 110, false), (Rect{15, 15, 74, 80}));
  EXPECT_EQ(directionCardIconRect(0, 0, 300, 90, true), (Rect{14, 14, 60, 62}));
  EXPECT_EQ(directionCardTitleRect(0, 0, 300, 110, false), (Rect{104, 14, 166, 22}));
}

TEST(Kit, GradientBands) {
  const Color top = rgb(20, 73, 162), bottom = rgb(12, 44, 108);
  auto b30 = gradientBands(5, 30, top, bottom);
  ASSERT_EQ(b30.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(b30[size_t(i)].y, 5 + i);
    EXPECT_EQ(b30[size_t(i)].h, 1);
  }
  auto b200 = gradientBands(0, 200, top, bottom);
  ASSERT_EQ(b200.size(), 64u);
  EXPECT_EQ(b200.front().color, top);
  EXPECT_EQ(b200.back().color, bottom);
  int covered = 0;
  for (const auto& b : b200) {
    EXPECT_EQ(b.y, covered);
    EXPECT_TRUE(b.h == 3 || b.h == 4) << b.h;
    covered += b.h;
  }
  EXPECT_EQ(covered, 200);
  EXPECT_TRUE(gradientBands(0, 0, top, bottom).empty());
  auto one = gradientBands(0, 1, top, bottom);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].color, top);
}

// In every look the states of a widget that differ look different, and a control's fill or edge
// stands out from the card under it as the whole-page checks under Wine ask (paint/screens_wintest.cpp):
// the WCAG figure, or where the blue colours give less, nine tenths of theirs, never under the
// faintest edge the blue look draws around a control (1.2:1); or its hue apart.
namespace {
struct Look {
  const char* choice;
  bool dark;
};
constexpr Look widgetLooks[] = {{"Blue", false}, {"Light", false}, {"Dark", true}};
WidgetLook themed(const WidgetLook& w, const Look& l) {
  return {themeSurfaceFor(w.fill, l.choice, l.dark), themeSurfaceFor(w.border, l.choice, l.dark),
          themeTextFor(w.text, l.dark), w.pen};
}
// Seen apart: the fills or the edges a twentieth apart in luminance ratio, or a channel a
// tenth of its range apart (a tint of the same lightness), or the edge twice as thick.
bool apart(Color a, Color b) { return contrastRatio(a, b) >= 1.05 || channelDistance(a, b) >= 24; }
bool apart(const WidgetLook& a, const WidgetLook& b) {
  return apart(a.fill, b.fill) || apart(a.border, b.border) || apart(a.text, b.text) || a.pen != b.pen;
}
// The luminance ratio, or 21 for a colour whose hue stands apart.
double standsOut(Color c, Color ground) { return channelDistance(c, ground) >= hueApart ? 21 : contrastRatio(c, ground); }
double standsOut(const WidgetLook& w, Color ground) { return std::max(standsOut(w.fill, ground), standsOut(w.border, ground)); }
// A switch shows by its track, or by the white knob (never themed) where that lies on the card.
double switchShown(Color track, Color ground) {
  return std::max(standsOut(track, ground), std::min(standsOut(colorWhite, ground), standsOut(colorWhite, track)));
}
constexpr Color widgetAccents[] = {rgb(37, 99, 235), rgb(13, 148, 136), rgb(124, 58, 237),
                                   rgb(79, 70, 229), rgb(220, 38, 38),  rgb(42, 113, 223)};
}  // namespace

TEST(KitLooks, StatesApartInEveryLook) {
  for (const Look& l : widgetLooks) {
    const Color card = themeSurfaceFor(colorWhite, l.choice, l.dark);
    auto least = [&](const WidgetLook& w) {
      const Look blue = widgetLooks[0];
      return leastControl(standsOut(themed(w, blue), colorWhite));
    };
    for (const Color a : widgetAccents) {
      const WidgetLook sel = themed(colorTabLook(a, true, false), l), hot = themed(colorTabLook(a, false, true), l),
                       normal = themed(colorTabLook(a, false, false), l);
      EXPECT_TRUE(apart(sel, hot) && apart(sel, normal) && apart(hot, normal)) << l.choice << " tab " << std::hex << a;
      EXPECT_GE(standsOut(normal, card), least(colorTabLook(a, false, false))) << l.choice << " tab " << std::hex << a;
      EXPECT_GE(standsOut(sel, card), least(colorTabLook(a, true, false))) << l.choice << " tab " << std::hex << a;
      for (const bool primary : {true, false}) {
        const WidgetLook on = themed(actionButtonLook(a, primary, true, false), l);
        const WidgetLook hotButton = themed(actionButtonLook(a, primary, true, true), l);
        const WidgetLook off = themed(actionButtonLook(a, primary, false, false), l);
        EXPECT_TRUE(apart(on, hotButton) && apart(on, off)) << l.choice << " button " << std::hex << a << primary;
        EXPECT_GE(standsOut(on, card), least(actionButtonLook(a, primary, true, false)))
            << l.choice << " button " << std::hex << a << primary;
      }
      const Color onTrack = themeSurfaceFor(toggleLook(0, 0, 46, 24, true, a).track, l.choice, l.dark);
      const Color offTrack = themeSurfaceFor(toggleLook(0, 0, 46, 24, false, a).track, l.choice, l.dark);
      EXPECT_TRUE(apart(onTrack, offTrack)) << l.choice << " switch " << std::hex << a;
      for (const bool on : {true, false}) {
        const Color track = on ? onTrack : offTrack;
        const Color blueTrack = toggleLook(0, 0, 46, 24, on, a).track;
        EXPECT_GE(switchShown(track, card), leastControl(switchShown(blueTrack, colorWhite)))
            << l.choice << " switch " << std::hex << a << on;
      }
    }
    EXPECT_TRUE(apart(themed(settingCardLook(true), l), themed(settingCardLook(false), l))) << l.choice;
    EXPECT_TRUE(apart(themed(flatButtonLook(true, rgb(247, 250, 255), rgb(205, 220, 241), 0), l),
                      themed(flatButtonLook(false, rgb(247, 250, 255), rgb(205, 220, 241), 0), l)))
        << l.choice;
    for (const char* title : {"Lotinchadan kirillchaga", "Kirillchadan lotinchaga"}) {
      const WidgetLook sel = themed(directionCardLook(title, true, false).card, l);
      const WidgetLook hot = themed(directionCardLook(title, false, true).card, l);
      const WidgetLook normal = themed(directionCardLook(title, false, false).card, l);
      EXPECT_TRUE(apart(sel, hot) && apart(sel, normal) && apart(hot, normal)) << l.choice << " " << title;
    }
  }
}

// The looks' check finds a control that reads in the blue look and fades in another, though it
// stays above the faintest edge: the light look of an earlier build flattened every pale colour,
// the off switch's track with it (white on near-white); and a button's edge made faint.
TEST(KitLooks, TheLooksCheckFindsAFadedControl) {
  auto flattened = [](Color c) {
    return redOf(c) > 180 && greenOf(c) > 180 && blueOf(c) > 200 ? rgb(248, 249, 251) : c;
  };
  const Color offTrack = toggleLook(0, 0, 46, 24, false).track;
  const double blueSwitch = switchShown(offTrack, colorWhite);
  EXPECT_LT(switchShown(flattened(offTrack), flattened(colorWhite)), leastControl(blueSwitch));
  const Color lightCard = themeSurfaceFor(colorWhite, "Light", false);
  EXPECT_GE(switchShown(themeSurfaceFor(offTrack, "Light", false), lightCard), leastControl(blueSwitch));

  const WidgetLook blue = actionButtonLook(rgb(37, 99, 235), false, true, false);
  WidgetLook faded = blue;
  faded.border = rgb(221, 231, 250);  // 1.24:1 on white where the blue look's edge stands apart by its hue
  EXPECT_GT(contrastRatio(faded.border, colorWhite), faintestEdge);
  EXPECT_LT(standsOut(faded, colorWhite), leastControl(standsOut(blue, colorWhite)));
  EXPECT_GE(standsOut(themed(blue, widgetLooks[1]), lightCard), leastControl(standsOut(blue, colorWhite)));
}
