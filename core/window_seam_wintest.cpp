// The window seam of start-up on a real window under Wine: posts, timers and repaints reach
// hwndMain, background tasks run on threads of their own.
#include "core/window_seam_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/base/window.h"
#include "core/shared/window_state_win.h"

namespace {
std::vector<UINT> seen;  // the messages of interest, in order
std::vector<UINT_PTR> timers;

LRESULT CALLBACK seamProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP + 5) seen.push_back(UINT(wp));
  if (msg == WM_TIMER) timers.push_back(wp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

template <class Done>
bool pumpUntil(Done done) {
  MSG m;
  for (int i = 0; i < 500 && !done(); ++i) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
  return done();
}
}  // namespace

TEST(WindowSeamWin, ReachesTheMainWindow) {
  HWND saved = hwndMain;
  hwndMain = nullptr;
  installWindowSeam();
  EXPECT_FALSE(postWindowMessage(WM_APP + 5, 1));  // no window yet: nothing is posted

  WNDCLASSW wc{};
  wc.lpfnWndProc = seamProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DokvelaSeamTest";
  RegisterClassW(&wc);
  hwndMain = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwndMain, nullptr);

  std::atomic<DWORD> worker{0};
  runBackground([&] {
    worker = GetCurrentThreadId();
    postWindowMessage(WM_APP + 5, 2);
  });
  EXPECT_TRUE(pumpUntil([] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<UINT>{2});
  EXPECT_NE(worker.load(), GetCurrentThreadId());

  setWindowTimer(741, 10);
  EXPECT_TRUE(pumpUntil([] { return !timers.empty(); }));
  EXPECT_EQ(timers.front(), 741u);
  killWindowTimer(741);
  repaintWindow();  // a message window has nothing to paint; the call must simply be safe

  DestroyWindow(hwndMain);
  hwndMain = saved;
}
