#pragma once
// The program's main window for the Windows tests, made as start-up makes it: modules connected,
// assets loaded, the class registered, fonts, then the window (hwndMain). Once per test program:
// callers return early when hwndMain already exists.
bool createTestMainWindow();
// Points core/base/window.h at hwndMain as start-up does, for tests that make a window of their own.
void useMainWindowSeam();
