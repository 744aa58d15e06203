#pragma once
// Drives a modal loop from inside: a thread timer calls the script with steps 0, 1, 2, ...
// while whatever modal loop runs dispatches it. The script returns false to stop.
#include <windows.h>

#include <chrono>
#include <functional>

class UIScript {
 public:
  UIScript(std::function<bool(int step)> script, UINT periodMs = 40);
  ~UIScript();
  UIScript(const UIScript&) = delete;
  UIScript& operator=(const UIScript&) = delete;

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
  UINT_PTR timer_{0};
};

// Dispatches this thread's messages (WM_QUIT skipped) until done() holds or the time is up;
// false on time-out. Waits for input between rounds rather than spinning.
bool pumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
