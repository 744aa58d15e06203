#include <gtest/gtest.h>

#include <tuple>

#include "paint/kit/colors.h"
#include "paint/kit/theme.h"

TEST(Theme, SurfaceRule) {
  struct Case {
    Color in;
    const char* choice;
    bool dark;
    Color want;
  } cases[] = {
      {rgb(255, 255, 255), "Dark", true, rgb(27, 35, 50)},
      {rgb(243, 243, 243), "Dark", true, rgb(27, 35, 50)},
      {rgb(242, 242, 242), "Dark", true, rgb(38, 49, 68)},  // mean 242 is not above 242
      {rgb(214, 226, 242), "Dark", true, rgb(38, 49, 68)},  // a card's edge, clear enough raised
      {rgb(185, 230, 230), "Dark", true, rgb(185, 230, 230)},  // red not above 185
      {rgb(37, 99, 235), "Dark", true, rgb(37, 99, 235)},
      {rgb(255, 255, 255), "System", true, rgb(27, 35, 50)},
      {rgb(238, 245, 255), "Light", false, rgb(248, 249, 251)},
      {rgb(236, 236, 236), "Light", false, rgb(248, 249, 251)},  // mean 236: a pale surface
      {rgb(235, 235, 236), "Light", false, rgb(235, 235, 236)},  // mean 235 keeps its tone
      {rgb(200, 200, 200), "Light", false, rgb(200, 200, 200)},  // blue not above 200
      // Edges, a switch's off track and the card's shadow keep their tone in the light look.
      {rgb(204, 214, 229), "Light", false, rgb(204, 214, 229)},
      {rgb(211, 223, 242), "Light", false, rgb(211, 223, 242)},
      {rgb(180, 181, 201), "Light", false, rgb(180, 181, 201)},
      {rgb(238, 245, 255), "light", false, rgb(238, 245, 255)},  // the choice is compared exactly
      {rgb(238, 245, 255), "Blue", false, rgb(238, 245, 255)},
      {rgb(238, 245, 255), "System", false, rgb(238, 245, 255)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(themeSurfaceFor(c.in, c.choice, c.dark), c.want) << std::hex << c.in << " " << c.choice;
  }
}

// An edge that the blue look draws on white stands out from the other looks' card as clearly
// as a control must, by the least step: a colour that already does stays.
TEST(Theme, EdgesStayAsClearAsOnWhite) {
  for (const bool dark : {false, true}) {
    const char* choice = dark ? "Dark" : "Light";
    const Color card = themeSurfaceFor(colorWhite, choice, dark);
    for (const Color edge : {rgb(200, 210, 220), rgb(224, 232, 244), rgb(196, 213, 239), rgb(186, 221, 242),
                             rgb(210, 188, 248), rgb(195, 192, 246)}) {
      const Color c = themeSurfaceFor(edge, choice, dark);
      const bool hue = channelDistance(edge, colorWhite) >= hueApart;
      const double least = leastControlContrast(hue ? 21 : contrastRatio(edge, colorWhite));
      EXPECT_TRUE((hue && channelDistance(c, card) >= hueApart) || contrastRatio(c, card) >= least)
          << choice << std::hex << " " << edge;
      // Not lighter (dark) or darker (light) than needed: a colour moved lands just past the figure.
      if (c == (dark ? rgb(38, 49, 68) : edge)) continue;
      EXPECT_TRUE(hue ? channelDistance(c, card) < hueApart + 8 : contrastRatio(c, card) < least + 0.08)
          << choice << std::hex << " " << edge;
    }
  }
}

TEST(Theme, TextRule) {
  // A disabled label stays the dimmest text in the dark look, though it still reads.
  const Color ground = themeSurfaceFor(rgb(242, 245, 249), "Dark", true);
  const Color off = themeTextFor(disabledTextColor, true);
  EXPECT_LT(contrastRatio(off, ground), contrastRatio(themeTextFor(rgb(37, 99, 235), true), ground));
  EXPECT_LT(contrastRatio(off, ground), contrastRatio(themeTextFor(rgb(30, 60, 110), true), ground));
  EXPECT_GE(contrastRatio(off, ground), 2.5);
  EXPECT_EQ(themeTextFor(rgb(30, 60, 110), true), rgb(214, 226, 245));
  EXPECT_EQ(themeTextFor(colorWhite, true), colorWhite);
  EXPECT_EQ(themeTextFor(rgb(214, 226, 245), true), rgb(214, 226, 245));
  EXPECT_EQ(themeTextFor(rgb(30, 60, 110), false), rgb(30, 60, 110));
  EXPECT_EQ(themeTextFor(rgb(37, 99, 235), false), rgb(37, 99, 235));
  // Accent texts outside the pale rule keep their hue, lightened just enough to read on the
  // lighter dark surface: the blue, violet and indigo labels of tabs and buttons.
  const Color surface = rgb(38, 49, 68);
  for (const Color accent : {rgb(37, 99, 235), rgb(124, 58, 237), rgb(79, 70, 229), rgb(160, 60, 110),
                             rgb(30, 60, 220), rgb(234, 88, 12)}) {
    const Color c = themeTextFor(accent, true);
    EXPECT_GE(contrastRatio(c, surface), textContrastLeast) << std::hex << accent;
    EXPECT_NE(c, rgb(214, 226, 245)) << std::hex << accent;
    // One step less would not read: the change is the least of its steps.
    EXPECT_LT(contrastRatio(blendColor(c, accent, 0.12), surface), textContrastLeast) << std::hex << accent;
    // Towards white, the channels keep their order: the hue stays.
    auto order = [](Color x) { return std::tuple{redOf(x) >= greenOf(x), greenOf(x) >= blueOf(x), redOf(x) >= blueOf(x)}; };
    EXPECT_EQ(order(c), order(accent)) << std::hex << accent;
  }
  EXPECT_EQ(themeTextFor(rgb(37, 99, 235), true), rgb(110, 151, 240));
  // A light accent reads as it is.
  EXPECT_EQ(themeTextFor(rgb(45, 212, 191), true), rgb(45, 212, 191));
}

TEST(Colors, ContrastRatio) {
  EXPECT_DOUBLE_EQ(contrastRatio(colorWhite, colorBlack), 21);
  EXPECT_DOUBLE_EQ(contrastRatio(colorBlack, colorWhite), 21);
  EXPECT_DOUBLE_EQ(contrastRatio(rgb(37, 99, 235), rgb(37, 99, 235)), 1);
  EXPECT_NEAR(contrastRatio(rgb(118, 118, 118), colorWhite), 4.54, 0.01);  // the WCAG grey on white
  EXPECT_NEAR(relativeLuminance(rgb(255, 0, 0)), 0.2126, 1e-9);
}

TEST(Theme, CurrentStateIsUsed) {
  std::string savedChoice = themeChoice;
  bool savedDark = darkTheme;
  themeChoice = "Dark";
  darkTheme = true;
  EXPECT_EQ(themeSurface(colorWhite), rgb(27, 35, 50));
  EXPECT_EQ(themeText(rgb(30, 60, 110)), rgb(214, 226, 245));
  themeChoice = "Light";
  darkTheme = false;
  EXPECT_EQ(themeSurface(colorWhite), rgb(248, 249, 251));
  themeChoice = savedChoice;
  darkTheme = savedDark;
}

TEST(Theme, DarkChoice) {
  const char* lightOutput = "\r\nHKEY_CURRENT_USER\\...\\Personalize\r\n    AppsUseLightTheme    REG_DWORD    0x1\r\n";
  const char* darkOutput = "\r\nHKEY_CURRENT_USER\\...\\Personalize\r\n    AppsUseLightTheme    REG_DWORD    0x0\r\n";
  EXPECT_TRUE(themeIsDark("Dark", false, ""));
  EXPECT_FALSE(themeIsDark("Light", true, darkOutput));
  EXPECT_FALSE(themeIsDark("Blue", true, darkOutput));
  EXPECT_FALSE(themeIsDark("dark", false, ""));
  EXPECT_TRUE(themeIsDark("System", true, darkOutput));
  EXPECT_FALSE(themeIsDark("System", true, lightOutput));
  EXPECT_FALSE(themeIsDark("System", false, darkOutput));  // a failed query means light
  EXPECT_FALSE(themeIsDark("System", false, "reg: Unable to find the specified registry key"));
}

TEST(Colors, BlendAndDarken) {
  EXPECT_EQ(blendColor(rgb(13, 148, 136), colorWhite, 0.92), rgb(235, 246, 245));
  EXPECT_EQ(blendColor(rgb(13, 148, 136), colorWhite, 0), rgb(13, 148, 136));
  EXPECT_EQ(blendColor(rgb(13, 148, 136), colorWhite, 1), colorWhite);
  EXPECT_EQ(blendColor(rgb(37, 99, 235), colorBlack, 0.22), rgb(28, 77, 183));
  Color c = rgb(37, 99, 235);
  EXPECT_EQ(darkenColor(c, 1.5), colorBlack);
  EXPECT_EQ(darkenColor(c, -1), c);
  EXPECT_EQ(darkenColor(c, 0.5), rgb(18, 49, 117));
}

TEST(Colors, StatusAndFormat) {
  EXPECT_EQ(statusColor(StatusKind::Error), rgb(191, 73, 73));
  EXPECT_EQ(statusColor(StatusKind::Success), rgb(26, 122, 78));
  EXPECT_EQ(statusColor(StatusKind::Working), rgb(26, 103, 221));
  EXPECT_EQ(statusColor(StatusKind::Info), rgb(106, 128, 164));
  EXPECT_EQ(statusColor(StatusKind::Normal), rgb(106, 128, 164));
  EXPECT_EQ(formatAccent(".docx"), rgb(45, 101, 202));
  EXPECT_EQ(formatAccent(".pptx"), rgb(211, 84, 52));
  EXPECT_EQ(formatAccent(".xlsx"), rgb(27, 123, 75));
  EXPECT_EQ(formatAccent(".DOCX"), rgb(95, 122, 150));
  EXPECT_EQ(formatAccent("docx"), rgb(95, 122, 150));
  EXPECT_EQ(rgb(1, 2, 3), 0x030201u);
}
