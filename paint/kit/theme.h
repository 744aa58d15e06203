#pragma once
// The colour theme. Painters pass light-blue colours; the fill, border and text primitives
// run them through `themeSurface` and `themeText`, so no painter reads the theme. Circles,
// lines, polygons, icons and bitmaps are never themed. UI thread only.
#include <string>
#include <string_view>

#include "paint/kit/colors.h"

// The theme choice as last applied: "Blue" (default), "Light", "Dark" or "System".
inline std::string themeChoice = "Blue";
// Dark colours are active; written only by `applyTheme` (theme_win.h).
inline bool darkTheme = false;

// The surface rule for fills and borders under the given state.
Color themeSurfaceFor(Color c, std::string_view choice, bool dark);
// The text rule: in the dark theme dark texts turn pale and accent-coloured ones are lightened
// until they read on the dark surfaces; light texts are never changed.
Color themeTextFor(Color c, bool dark);
// The same rules under the current `themeChoice` and `darkTheme`.
Color themeSurface(Color c);
Color themeText(Color c);

// Whether the theme choice gives dark colours. For "System" it is the answer of the registry
// query: dark when the query succeeded and its output holds "0x0"; a failed query means light.
bool themeIsDark(std::string_view choice, bool querySucceeded, std::string_view queryOutput);

// The registry query that tells the system's app theme (arguments to reg.exe).
inline constexpr std::string_view themeQueryKey =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr std::string_view themeQueryValue = "AppsUseLightTheme";
