#pragma once
// The program's main window for the Windows tests, made as start-up makes it: modules connected,
// assets loaded, the class registered, fonts, then the window (hwndMain). Once per test program:
// callers return early when hwndMain already exists.
bool createTestMainWindow();
// Points core/base/window.h at hwndMain as start-up does, for tests that make a window of their own.
void useMainWindowSeam();
// hwndMain as this thread's main window: the one made earlier by another suite of the same
// program (a suite may have set hwndMain to a window of its own meanwhile), else a new one.
// Never a window of another process: test programs run side by side on one desktop.
bool ensureTestMainWindow();
