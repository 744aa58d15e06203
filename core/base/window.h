#pragma once
// How portable code reaches the main window: posting a message to it, repainting it, its
// timers, and starting work off the UI thread. Start-up installs the Windows side once
// (core/window_seam_win.h); tests install the double in tests/fake_window.h. Each call does
// nothing (post: returns false; runBackground: starts a detached thread) while its member is
// empty, so code that runs before start-up or in a test without a window is safe.
//
// Any thread may call these; the seam is copied under a lock, so a worker that posts while a
// test swaps the seam sees one seam or the other, whole.
//
// An exception that escapes a background task ends that task, never the process; a job's body
// goes through runWork (core/base/work.h), which turns it into the job's failure.
//
// Message boxes and the open and save dialogs are reached through core/shared/dialogs.h, which has
// its own seam for what the dialogs answer.
#include <cstdint>
#include <functional>

struct WindowSeam {
  std::function<bool(uint32_t message, uintptr_t wParam)> post;  // PostMessage to the main window
  std::function<void()> repaint;                                 // the whole window, no erase
  std::function<void(uintptr_t timer, unsigned ms)> setTimer;    // a timer of the main window
  std::function<void(uintptr_t timer)> killTimer;
  std::function<void(std::function<void()>)> runBackground;     // a task off the UI thread
};
// Installs seam and returns the one it replaces.
WindowSeam setWindowSeam(WindowSeam seam);

bool postWindowMessage(uint32_t message, uintptr_t wParam = 0);
void repaintWindow();
void setWindowTimer(uintptr_t timer, unsigned ms);
void killWindowTimer(uintptr_t timer);
// False when the task could not be started (no thread to be had); it is then dropped.
bool runBackground(std::function<void()> task);
