#pragma once
// The OCR tool's result box on the main window: a read-only multi-line edit control, created
// hidden at start-up; the tool's painter places and shows it, the frame hides it on every
// other page and tool. UI thread only.
#include <windows.h>

#include <string_view>

#include "core/base/geometry.h"

inline HWND hwndOCROutput = nullptr;  // control 7490; 0 until createOCROutput
inline Rect ocrOutputRect;            // last place given to the control

inline constexpr int ocrOutputLimit = 4000000;  // characters

// Start-up: hidden at (0, 0) 1 × 1, font fontLabel, 4,000,000 characters.
void createOCROutput();
// Moves the control to r (repainting) only when r differs from ocrOutputRect; shows it.
void placeOCROutput(const Rect& r);
void hideOCROutput();
// The result's text into the control.
void setOCROutput(std::string_view text);
// WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC of the control: the themed colours into dc and the
// brush; nullptr for any other control.
HBRUSH ocrControlColours(HWND control, HDC dc);
