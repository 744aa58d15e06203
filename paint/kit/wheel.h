#pragma once
// Mouse-wheel arithmetic shared by the window procedures and the pages that scroll or zoom.

// Notches of a wheel delta: divided by 120, toward zero.
int wheelNotches(int delta);
// offset − notches·step, clamped to 0..max(0, maxOffset).
int wheelScroll(int offset, int notches, int step, int maxOffset);
inline constexpr int settingsWheelStep = 48;
inline constexpr int helpWheelStep = 72;
inline constexpr int editorWheelStep = 72;
// Ctrl + wheel over the editor's page: +0.15 for a delta of 1 or more, else −0.15.
double editorWheelZoom(double zoom, int delta);
