#pragma once
// Applying the theme: `darkTheme`, the edit controls' brush, and the "System" choice that
// follows Windows' app theme through reg.exe. UI thread only.
#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// A solid brush of themeSurface(white) for the edit controls' colour messages; re-created by
// every `applyTheme`.
inline HBRUSH editBrush = nullptr;

// Sets `themeChoice` and `darkTheme` from the theme choice (`Theme` of the professional
// settings), re-creates `editBrush` and repaints the main window when it exists. Only
// "System" runs the registry query and waits for it.
void applyTheme(std::string_view choice);

// The answer of one run of the registry query.
struct ThemeQueryAnswer {
  bool succeeded{false};  // started and ended with exit code 0
  std::string output;     // standard output and error together
};
// The arguments of the app-theme query.
std::vector<std::string> themeQueryArgs();
// Runs reg.exe from the system folder, hidden, with those arguments and waits for it, at most
// themeQueryTimeout: it runs on the UI thread at every setting change of the system while the
// theme is "System", and a query that did not end in time fails (light).
inline constexpr std::chrono::milliseconds themeQueryTimeout{2000};
ThemeQueryAnswer runThemeQuery();
