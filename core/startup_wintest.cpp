// The built program under Wine: it starts, opens its maximised window, paints it, and ends
// with exit code 0 when closed. Prints how long the first complete paint took.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/test_env.h"

namespace {
std::wstring exePath() {
  std::string p = "Z:" + binaryPath("Dokvela.exe");
  for (char& c : p)
    if (c == '/') c = '\\';
  return std::wstring(p.begin(), p.end());
}
}  // namespace

TEST(Program, StartsMaximisedPaintsAndClosesCleanly) {
  const std::wstring exe = exePath();
  ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

  // The first complete paint: the window exists, is maximised, and its sidebar's top colour
  // shows on the screen.
  HWND w = nullptr;
  bool painted = false;
  double firstPaintMs = 0;
  for (int i = 0; i < 2000 && !painted; ++i) {
    w = FindWindowW(L"QorvanexNativeWindowV7", L"Dokvela (Zentrova)");
    if (w && IsZoomed(w)) {
      HDC dc = GetDC(w);
      // Inside the sidebar, left of its items, near the top.
      const COLORREF c = GetPixel(dc, 22, 40);
      ReleaseDC(w, dc);
      if (c != CLR_INVALID && c != 0 && c != RGB(255, 255, 255)) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        painted = b > r && b > 90 && r < 60 && g < 100;  // the dark-blue sidebar
        if (painted)
          firstPaintMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      }
    }
    if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(w) << "no main window";
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_TRUE(painted);
  std::printf("process start to first complete paint: %.0f ms\n", firstPaintMs);
  RecordProperty("first_paint_ms", std::to_string(int(firstPaintMs)));

  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}
