/*
 * Applies a theme choice by storing it and, only for "System", running reg.exe's app-theme query,
 * whose outcome themeIsDark turns into darkTheme; it then rebuilds the edit brush and repaints.
 */
#include "paint/kit/theme_win.h"

#include "core/base/process.h"
#include "core/base/window.h"
#include "paint/kit/theme.h"

std::vector<std::string> themeQueryArgs() {
  return {"query", std::string(themeQueryKey), "/v", std::string(themeQueryValue)};
}

ThemeQueryAnswer runThemeQuery() {
  std::string reg = systemToolPath("reg.exe");
  // With no reg.exe path the default answer (not succeeded, empty output) goes back, so
  // themeIsDark sees a failed query.
  if (reg.empty()) return {};
  auto run = runProcess({reg, themeQueryArgs(), themeQueryTimeout});
  if (!run) return {false, run.error().message()};
  return {run->ExitCode == 0, run->Output};
}

void applyTheme(std::string_view choice) {
  themeChoice = std::string(choice);
  ThemeQueryAnswer answer;
  if (choice == "System") answer = runThemeQuery();
  darkTheme = themeIsDark(choice, answer.succeeded, answer.output);
  // The old brush is deleted before its replacement is made, so only one brush is held at a time.
  if (editBrush) DeleteObject(editBrush);
  editBrush = CreateSolidBrush(themeSurface(RGB(255, 255, 255)));
  repaintWindow();
}
