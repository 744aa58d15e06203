#include "paint/kit/theme.h"

Color themeSurfaceFor(Color c, std::string_view choice, bool dark) {
  int r = redOf(c), g = greenOf(c), b = blueOf(c);
  if (dark && r > 185 && g > 185 && b > 185) {
    int mean = (r + g + b) / 3;
    return mean > 242 ? rgb(27, 35, 50) : rgb(38, 49, 68);
  }
  // The light look flattens the pale surfaces into one; a colour with a tone of its own (an
  // edge, a switch's track, a shadow) stays, or the controls would vanish into their cards.
  if (choice == "Light" && r > 180 && g > 180 && b > 200 && (r + g + b) / 3 > 235) return rgb(248, 249, 251);
  return c;
}

Color themeTextFor(Color c, bool dark) {
  if (!dark) return c;
  // Dimmer than every label that can be used, as in the other looks; the pale rule below would
  // make it the brightest text of its row.
  if (c == disabledTextColor) return rgb(112, 126, 148);
  if (redOf(c) < 160 && greenOf(c) < 170 && blueOf(c) < 220) return rgb(214, 226, 245);
  // A text in an accent colour keeps its hue but is lightened, by the least step that reads on
  // the lighter of the dark surfaces.
  const Color surface = rgb(38, 49, 68);
  for (int step = 0; step < 20 && contrastRatio(c, surface) < 4.5; ++step) c = blendColor(c, colorWhite, 0.1);
  return c;
}

Color themeSurface(Color c) { return themeSurfaceFor(c, themeChoice, darkTheme); }
Color themeText(Color c) { return themeTextFor(c, darkTheme); }

bool themeIsDark(std::string_view choice, bool querySucceeded, std::string_view queryOutput) {
  if (choice == "Dark") return true;
  if (choice == "System") return querySucceeded && queryOutput.find("0x0") != std::string_view::npos;
  return false;
}
