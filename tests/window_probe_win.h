#pragma once
// What the Windows tests hand to the window or read back from its dialogs.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/geometry.h"

// A WM_DROPFILES payload naming paths (wide names), as Explorer sends it.
HGLOBAL dropOf(const std::vector<std::string>& paths);

// A top-level window that process pid shows, by its class (a box: "#32770") and, when one is
// given, its caption; none when it shows none.
HWND windowOf(DWORD pid, std::wstring_view cls, std::string_view caption = {});

// The text of a message box: the last static control of the box that holds any.
std::string boxText(HWND box);

// A UIScript's script for the program's next box (captioned "Dokvela"): keeps its text in asked
// and presses the button answer (IDOK, IDYES, IDNO).
std::function<bool(int step)> answerBox(int answer, std::string& asked);

// A key press posted to a control, as typing it would (WM_KEYDOWN).
void postKey(HWND to, WPARAM key);

// Dispatches every message waiting for this thread (a WM_QUIT is dropped).
void pumpMessages();
// Paints window now, all of it.
void repaintNow(HWND window);
// A click at the middle of r: the pointer moves there first, as a user's does; window is
// painted before (so the layout r comes from is the current one) and after.
void clickCentre(HWND window, const Rect& r);
