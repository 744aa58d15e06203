#pragma once
// The text workspace's two edit controls on the main window: textHooks() reads and writes
// them. UI thread only.
#include <windows.h>

#include <string>
#include <string_view>

// The input (control 7401) and the read-only output (7402); 0 until createTextControls.
inline HWND hwndTextInput = nullptr;
inline HWND hwndTextOutput = nullptr;

// Start-up: both controls, hidden at (0, 0) 1 × 1, font fontLabel, 500,000 characters each.
void createTextControls();
// The text with CR LF line ends and without NUL characters as the window's text.
void setWindowString(HWND hwnd, std::string_view text);
// The window's whole text.
std::string windowString(HWND hwnd);
