#include "paint/kit/theme.h"

namespace {
constexpr Color darkCard = rgb(27, 35, 50), darkRaised = rgb(38, 49, 68), lightGround = rgb(248, 249, 251);

// A pale colour that the blue look draws on white as an edge (of a card, a button, a track),
// in another look: the first step from `from` towards `to` that stands out from that look's
// ground as clearly as a control must (leastControlContrast of its figure on white, and its hue
// where that stands apart on white).
Color edgeOn(Color ground, Color edge, Color from, Color to, double step) {
  const bool hue = channelDistance(edge, colorWhite) >= hueApart;
  const double least = leastControlContrast(hue ? 21 : contrastRatio(edge, colorWhite));
  Color c = from;
  for (int k = 1; k <= 50; ++k) {
    if ((hue && channelDistance(c, ground) >= hueApart) || contrastRatio(c, ground) >= least) break;
    c = blendColor(from, to, k * step);
  }
  return c;
}
}  // namespace

Color themeSurfaceFor(Color c, std::string_view choice, bool dark) {
  int r = redOf(c), g = greenOf(c), b = blueOf(c);
  if (dark && r > 185 && g > 185 && b > 185) {
    int mean = (r + g + b) / 3;
    if (mean > 242) return darkCard;
    // The raised surface, lighter where an edge needs it to stay as clear as on white.
    return edgeOn(darkCard, c, darkRaised, c, 0.02);
  }
  // The light look flattens the pale surfaces into one; a colour with a tone of its own (an
  // edge, a switch's track, a shadow) keeps it, darkened where its ground would take its edge.
  if (choice == "Light" && r > 180 && g > 180 && b > 200)
    return (r + g + b) / 3 > 235 ? lightGround : edgeOn(lightGround, c, c, colorBlack, 0.01);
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
  for (int step = 0; step < 20 && contrastRatio(c, surface) < textContrastLeast; ++step) c = blendColor(c, colorWhite, 0.1);
  return c;
}

Color themeSurface(Color c) { return themeSurfaceFor(c, themeChoice, darkTheme); }
Color themeText(Color c) { return themeTextFor(c, darkTheme); }

bool themeIsDark(std::string_view choice, bool querySucceeded, std::string_view queryOutput) {
  if (choice == "Dark") return true;
  if (choice == "System") return querySucceeded && queryOutput.find("0x0") != std::string_view::npos;
  return false;
}
