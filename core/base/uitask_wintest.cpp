// The UI task queue through a real window's message queue under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "core/base/uitask.h"
#include "core/base/window.h"

namespace {
LRESULT CALLBACK taskProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == msgUITask) {
    runUITask(static_cast<uintptr_t>(wp));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

TEST(UITaskWin, PostedTasksRunInOrderOnTheWindowThread) {
  static_assert(msgUITask == WM_APP + 41);
  WNDCLASSW wc{};
  wc.lpfnWndProc = taskProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DokvelaUITaskTest";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  WindowSeam seam;
  seam.post = [hwnd](uint32_t m, uintptr_t w) { return PostMessageW(hwnd, m, WPARAM(w), 0) != 0; };
  WindowSeam saved = setWindowSeam(std::move(seam));

  DWORD ui = GetCurrentThreadId();
  std::vector<std::string> ran;
  PostMessageW(hwnd, msgUITask, 0x7fffffff, 0);  // no task under that number: nothing runs
  std::thread worker([&] {
    postUITask([&] { ran.push_back(GetCurrentThreadId() == ui ? "first" : "wrong thread"); });
    postUITask([&] {
      ran.push_back("second");
      PostQuitMessage(0);
    });
  });
  worker.join();
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));

  setWindowSeam(std::move(saved));
  DestroyWindow(hwnd);
}
