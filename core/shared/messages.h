#pragma once
// The main window's own messages, timers and hotkey ids. Every value is fixed: workers post
// these messages to hwndMain, and the window procedures dispatch on them.
#include <cstdint>

inline constexpr uint32_t appMessageBase = 0x8000;  // WM_APP

inline constexpr uint32_t msgTextProgress = appMessageBase + 1;
inline constexpr uint32_t msgTextDone = appMessageBase + 2;
inline constexpr uint32_t msgTextFailed = appMessageBase + 3;
inline constexpr uint32_t msgPDFProgress = appMessageBase + 4;
inline constexpr uint32_t msgPDFDone = appMessageBase + 5;
inline constexpr uint32_t msgPDFFailed = appMessageBase + 6;
inline constexpr uint32_t msgRenderDone = appMessageBase + 7;
// msgUITask (WM_APP + 41) belongs to the UI task queue: core/base/uitask.h.

// Timers of the main window.
inline constexpr uintptr_t timerTextSpinner = 1;    // 85 ms
inline constexpr uintptr_t timerPDFSpinner = 2;     // 85 ms
inline constexpr uintptr_t timerTextDebounce = 741; // 450 ms
inline constexpr uintptr_t timerDraftSave = 748;    // 500 ms
inline constexpr uintptr_t timerHotkeysClaim = 749; // 1000 ms
inline constexpr uint32_t spinnerPeriodMs = 85;

// Global hotkeys (clipboard conversion).
inline constexpr int hotkeyToLatin = 7401;
inline constexpr int hotkeyToCyrillic = 7402;

// Child controls of the text workspace.
inline constexpr int textInputControlID = 7401;
inline constexpr int textOutputControlID = 7402;
inline constexpr int ocrOutputControlID = 7490;
