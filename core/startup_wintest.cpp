// The built program under Wine: it starts, opens its maximised window, paints it, and ends
// with exit code 0 when closed. Prints how long the first complete paint took, also with the
// Explorer switch on against off.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/base/fs.h"
#include "core/base/utf_win.h"
#include "core/shared/settings.h"
#include "core/wininteg.h"
#include "tests/registry_win.h"
#include "tests/test_env.h"
#include "tests/window_probe_win.h"

namespace {
std::wstring dokvelaExe() {
  std::string p = "Z:" + binaryPath("Dokvela.exe");
  for (char& c : p)
    if (c == '/') c = '\\';
  return std::wstring(p.begin(), p.end());
}

struct StartedProgram {
  PROCESS_INFORMATION pi{};
  HWND window{nullptr};
  bool painted{false};
  double firstPaintMs{0};
};

// Starts Dokvela.exe (no process when it did not start).
StartedProgram startProgram() {
  StartedProgram s;
  const std::wstring exe = dokvelaExe();
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &s.pi)) s.pi = {};
  return s;
}

// The program's settings folder in config, with professional.json holding json.
std::string settingsWith(const ScopedConfigFolder& config, std::string_view json) {
  const std::string folder = config.dir().file("Qorvanex");
  std::filesystem::create_directories(toPath(folder));
  EXPECT_TRUE(writeFile(folder + "/professional.json", json));
  return folder;
}

// Starts Dokvela.exe and waits for its first complete paint: its window exists, is maximised,
// and its sidebar's top colour shows on the screen.
StartedProgram startUntilPainted() {
  const auto t0 = std::chrono::steady_clock::now();
  StartedProgram s = startProgram();
  if (!s.pi.hProcess) return s;
  for (int i = 0; i < 24000 && !s.painted; ++i) {
    s.window = windowOf(s.pi.dwProcessId, L"QorvanexNativeWindowV7");
    if (s.window && IsZoomed(s.window)) {
      HDC dc = GetDC(s.window);
      // Inside the sidebar, left of its items, near the top.
      const COLORREF c = GetPixel(dc, 22, 40);
      ReleaseDC(s.window, dc);
      if (c != CLR_INVALID && c != 0 && c != RGB(255, 255, 255)) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        s.painted = b > r && b > 90 && r < 60 && g < 100;  // the dark-blue sidebar
        if (s.painted)
          s.firstPaintMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      }
    }
    if (!s.painted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return s;
}

// The message box that process pid shows, waited for up to two minutes (only a hung start
// takes that long); none when it shows none.
HWND firstBoxOf(DWORD pid) {
  HWND box = nullptr;
  for (int i = 0; i < 24000 && !box; ++i) {
    box = windowOf(pid, L"#32770");
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return box;
}

// How long window took to answer a message, in milliseconds; -1 when it did not within two
// minutes (a window that hangs).
long long answerTime(HWND window) {
  const auto sent = std::chrono::steady_clock::now();
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &r)) return -1;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
}

// Closes the window and waits for the process; its exit code (99 when it did not end).
DWORD closeProgram(StartedProgram& s) {
  if (s.window) PostMessageW(s.window, WM_CLOSE, 0, 0);
  DWORD code = 99;
  if (WaitForSingleObject(s.pi.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(s.pi.hProcess, &code);
  else TerminateProcess(s.pi.hProcess, 99);
  CloseHandle(s.pi.hThread);
  CloseHandle(s.pi.hProcess);
  return code;
}

// The verbs as the program writes them for exe, so that a start finds them in place.
void writeVerbs(const std::string& exe) {
  for (const auto& e : explorerEntries()) {
    const std::string key = explorerKey(e);
    writeRegText(key, "", e.Label);
    writeRegText(key, "Icon", exe + ",0");
    writeRegText(key + "\\command", "", explorerCommandLine(exe, e.Action));
  }
}
}  // namespace

TEST(Program, StartsMaximisedPaintsAndClosesCleanly) {
  ASSERT_NE(GetFileAttributesW(dokvelaExe().c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  StartedProgram s = startUntilPainted();
  ASSERT_TRUE(s.pi.hProcess) << "Dokvela.exe did not start";
  EXPECT_TRUE(s.window) << "no main window";
  EXPECT_TRUE(s.window && IsZoomed(s.window));
  EXPECT_TRUE(s.painted);
  std::printf("process start to first complete paint: %.0f ms\n", s.firstPaintMs);
  RecordProperty("first_paint_ms", std::to_string(int(s.firstPaintMs)));
  EXPECT_EQ(closeProgram(s), 0u);
}

// The registry's runs wait until the window has painted: the first paint with the Explorer
// switch on, over its time with the switch off (best of two starts each; the verbs are in place
// as every start after the first finds them). A figure, not a check of time.
TEST(Program, FirstPaintWithTheExplorerSwitchOnAndOff) {
  ASSERT_NE(GetFileAttributesW(dokvelaExe().c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  ScopedConfigFolder config;  // the program started here reads this folder
  const std::string folder = config.dir().file("Qorvanex");
  std::filesystem::create_directories(toPath(folder));
  writeVerbs(narrowText(dokvelaExe()));
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 2; ++round) {
    for (int on = 0; on < 2; ++on) {
      ASSERT_TRUE(writeFile(folder + "/professional.json",
                            std::string("{\"explorer\": ") + (on ? "true" : "false") + ", \"auto_update\": false}"));
      StartedProgram s = startUntilPainted();
      ASSERT_TRUE(s.pi.hProcess) << "Dokvela.exe did not start";
      EXPECT_TRUE(s.painted) << "switch " << (on ? "on" : "off");
      if (s.painted) best[on] = std::min(best[on], s.firstPaintMs);
      EXPECT_EQ(closeProgram(s), 0u);
    }
  }
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));
  std::printf("first complete paint, best of two: Explorer switch off %.0f ms, on %.0f ms (%.2f times)\n", best[0],
              best[1], best[1] / best[0]);
  RecordProperty("first_paint_explorer_ratio", std::to_string(best[1] / best[0]));
}

// A close cut the last change short: the switch is stored off, and one verb is left half written
// (its label without its command), with the file of an export beside. The next start removes
// both, once its window has painted.
TEST(Program, StartUpRemovesWhatAClosedCopyLeftWhileTheSwitchIsOff) {
  ASSERT_NE(GetFileAttributesW(dokvelaExe().c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  ScopedConfigFolder config;
  settingsWith(config, R"({"explorer": false, "auto_update": false})");
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));
  const explorerEntry& half = explorerEntries()[5];
  ASSERT_TRUE(writeRegText(explorerKey(half), "", half.Label));
  const std::filesystem::path temp = toPath(userTempDir()) / "Qorvanex";
  std::filesystem::create_directories(temp);
  const std::filesystem::path stale = temp / "registry.reg.~0d0c.tmp";
  ASSERT_TRUE(writeFile(pathString(stale), "\xFF\xFE"));
  StartedProgram s = startUntilPainted();
  ASSERT_TRUE(s.painted);
  bool gone = false;
  for (int i = 0; i < 12000 && !gone; ++i) {
    gone = !regKeyExists(explorerKey(half));
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the half-written verb is removed";
  EXPECT_FALSE(std::filesystem::exists(stale)) << "the export's stale file is removed";
  EXPECT_EQ(closeProgram(s), 0u);
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));
}

// Two copies with the hotkeys and the Explorer switch on, the second started while the first
// writes its verbs: the keys are the first copy's, and the second says nothing of them (they are
// not another program's); it opens its window as the first did. Neither copy waits on the other:
// both windows answer (the figures are printed; the 20-second limit only keeps a fault from
// holding the test).
TEST(Program, TwoCopiesWithTheHotkeysAndTheExplorerSwitchBothAnswer) {
  ASSERT_NE(GetFileAttributesW(dokvelaExe().c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  ScopedConfigFolder config;
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));  // the first copy writes them all
  const std::string folder = settingsWith(config, R"({"hotkeys": true, "explorer": true, "auto_update": false})");
  StartedProgram first = startUntilPainted();
  ASSERT_TRUE(first.painted);
  StartedProgram second = startUntilPainted();
  EXPECT_TRUE(second.painted) << "the second copy opens its window without a box first";
  EXPECT_FALSE(windowOf(second.pi.dwProcessId, L"#32770")) << boxText(windowOf(second.pi.dwProcessId, L"#32770"));
  const long long firstAnswer = answerTime(first.window), secondAnswer = answerTime(second.window);
  EXPECT_GE(firstAnswer, 0);
  EXPECT_GE(secondAnswer, 0);
  std::printf("two copies, answers: first %lld ms, second %lld ms\n", firstAnswer, secondAnswer);
  EXPECT_EQ(closeProgram(second), 0u);
  EXPECT_EQ(closeProgram(first), 0u);
  EXPECT_TRUE(decodePro(readFile(folder + "/professional.json").value_or("")).Hotkeys) << "the stored choice stays";
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));
}

namespace {
// Whether a process other than this one owns the named mutex now (this one takes it for a moment
// when it is free: a copy that tries it then tries again).
bool ownedElsewhere(const wchar_t* name) {
  HANDLE m = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
  if (!m) return false;
  const DWORD w = WaitForSingleObject(m, 0);
  if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED) ReleaseMutex(m);
  CloseHandle(m);
  return w == WAIT_TIMEOUT;
}

void setClipboardText(const std::wstring& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  for (int i = 0; i < 100 && !OpenClipboard(nullptr); ++i) Sleep(20);
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::wstring clipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  CloseClipboard();
  return text;
}

void pressCtrlAlt(WORD key) {
  INPUT in[6]{};
  const WORD keys[3] = {VK_CONTROL, VK_MENU, key};
  for (int i = 0; i < 3; ++i) {
    in[i].type = in[5 - i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = in[5 - i].ki.wVk = keys[i];
    in[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(6, in, sizeof(INPUT));
}
}  // namespace

// Two copies with the hotkeys stored on: the first holds them; once it is closed the second takes
// them without a word, and Ctrl+Alt+K converts the clipboard in it.
TEST(Program, TheHotkeysPassToTheCopyThatRemains) {
  ASSERT_NE(GetFileAttributesW(dokvelaExe().c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  ScopedConfigFolder config;
  const std::string folder = settingsWith(config, R"({"hotkeys": true, "auto_update": false})");
  StartedProgram first = startUntilPainted();
  ASSERT_TRUE(first.painted);
  StartedProgram second = startUntilPainted();
  ASSERT_TRUE(second.painted);
  const wchar_t* claim = L"Local\\Dokvela-hotkeys";
  EXPECT_TRUE(ownedElsewhere(claim)) << "the first copy holds the keys";
  EXPECT_EQ(closeProgram(first), 0u);
  // Bounds that only a copy that never takes the keys, or never converts, reaches.
  bool taken = false;
  for (int i = 0; i < 2400 && !taken; ++i) {
    taken = ownedElsewhere(claim);
    if (!taken) Sleep(50);
  }
  EXPECT_TRUE(taken) << "the second copy takes the claim";
  EXPECT_GE(answerTime(second.window), 0);  // its try has ended
  EXPECT_FALSE(windowOf(second.pi.dwProcessId, L"#32770")) << boxText(windowOf(second.pi.dwProcessId, L"#32770"));
  setClipboardText(L"kitob");
  pressCtrlAlt('K');
  std::wstring now;
  for (int i = 0; i < 2400 && now != L"китоб"; ++i) {
    Sleep(50);
    now = clipboardText();
  }
  EXPECT_EQ(narrowText(now), "китоб") << "Ctrl+Alt+K converts in the second copy";
  EXPECT_EQ(closeProgram(second), 0u);
  EXPECT_TRUE(decodePro(readFile(folder + "/professional.json").value_or("")).Hotkeys) << "the stored choice stays";
}

// Keys that another program holds (this test's own window) are told in the box, and the copy
// goes on once it is closed.
TEST(Program, HotkeysThatAnotherProgramHoldsAreToldInABox) {
  ASSERT_NE(GetFileAttributesW(dokvelaExe().c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  ScopedConfigFolder config;
  settingsWith(config, R"({"hotkeys": true, "auto_update": false})");
  HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(RegisterHotKey(holder, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'K'));
  StartedProgram s = startProgram();
  ASSERT_TRUE(s.pi.hProcess);
  const HWND box = firstBoxOf(s.pi.dwProcessId);
  ASSERT_TRUE(box) << "the copy says that the keys are taken";
  EXPECT_EQ(boxText(box), "Ctrl+Alt+L yoki Ctrl+Alt+K boshqa dastur tomonidan band");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  s.window = windowOf(s.pi.dwProcessId, L"QorvanexNativeWindowV7");
  EXPECT_EQ(closeProgram(s), 0u);
  UnregisterHotKey(holder, 1);
  DestroyWindow(holder);
}
