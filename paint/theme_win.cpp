/*
 * Applies a theme choice. For "System" it asks the registry through reg.exe in the system
 * directory, using a replaceable runner, and then sets darkTheme, rebuilds the edit brush and
 * repaints the main window.
 */
#include "paint/theme_win.h"

#include "core/utf.h"
#include "paint/kit_win.h"
#include "paint/theme.h"

std::string regExePath() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // If GetSystemDirectoryW fails or truncates, the usual system path is used instead.
  std::string folder = (n > 0 && n < MAX_PATH) ? fromUTF16(std::u16string_view(reinterpret_cast<char16_t*>(dir), n))
                                               : std::string("C:\\Windows\\System32");
  return folder + "\\reg.exe";
}

std::vector<std::string> themeQueryArgs() {
  return {"query", std::string(themeQueryKey), "/v", std::string(themeQueryValue)};
}

ThemeQueryAnswer runThemeQuery() {
  // Without a runner the answer stays default.
  if (!themeQueryRunner) return {};
  return themeQueryRunner(regExePath(), themeQueryArgs());
}

void applyTheme(std::string_view choice) {
  themeChoice = std::string(choice);
  ThemeQueryAnswer answer;
  if (choice == "System") answer = runThemeQuery();
  darkTheme = themeIsDark(choice, answer.succeeded, answer.output);
  // The old brush is freed before the new one replaces it.
  if (editBrush) DeleteObject(editBrush);
  editBrush = CreateSolidBrush(themeSurface(RGB(255, 255, 255)));
  if (hwndMain) InvalidateRect(hwndMain, nullptr, FALSE);
}
