/*
 * Lets Windows tests act on the program's windows from the test thread: it builds a file-drop
 * payload, finds a visible top-level window of a process, reads and answers message boxes, and
 * sends mouse and key messages. answerBox returns a UIScript script that looks for the box on each
 * step and, once it is found, reads it with boxText and posts the chosen button.
 */
#include "tests/window_probe_win.h"

#include <shlobj.h>

#include <cstring>

#include <gtest/gtest.h>

#include "core/base/utf_win.h"
#include "core/shared/prompt_win.h"

HGLOBAL dropOf(const std::vector<std::string>& paths) {
  std::vector<std::wstring> w;
  // units starts at 1 for the extra null that ends the list, and each path adds its length plus
  // its own null. Paths of 3 and 5 wide characters need 1 + 4 + 6 = 11 units.
  size_t units = 1;
  for (const auto& p : paths) {
    w.push_back(wideText(p));
    units += w.back().size() + 1;
  }
  // GHND zero-fills the block, which supplies that final null.
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
  for (const auto& p : w) {
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    out += p.size() + 1;
  }
  GlobalUnlock(mem);
  return mem;
}

std::function<bool(int step)> answerBox(int answer, std::string& asked) {
  return [answer, &asked](int) {
    HWND box = FindWindowW(L"#32770", L"Dokvela");
    // Returning true keeps the timer ticking until the box exists.
    if (!box) return true;
    asked = boxText(box);
    PostMessageW(box, WM_COMMAND, answer, 0);
    return false;
  };
}

std::string boxText(HWND box) {
  std::string found;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t cls[32];
        GetClassNameW(child, cls, 32);
        std::string t = windowText(child);
        // Each match overwrites found, so the last non-empty Static child wins.
        if (std::wstring(cls) == L"Static" && !t.empty()) *reinterpret_cast<std::string*>(out) = t;
        return TRUE;
      },
      LPARAM(&found));
  return found;
}

void pumpMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessageW(&m);
}

void repaintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

void clickCentre(HWND window, const Rect& r) {
  repaintNow(window);
  ASSERT_GT(r.W, 0);
  // The point is in client coordinates, x in the low word and y in the high word. X 10, W 100, Y
  // 20, H 40 gives (60, 40).
  const LPARAM at = MAKELPARAM(r.X + r.W / 2, r.Y + r.H / 2);
  SendMessageW(window, WM_MOUSEMOVE, 0, at);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  repaintNow(window);
}

void postKey(HWND to, WPARAM key) { PostMessageW(to, WM_KEYDOWN, key, 1); }

HWND windowOf(DWORD pid, std::wstring_view cls, std::string_view caption) {
  struct Search {
    DWORD pid;
    std::wstring_view cls;
    std::string_view caption;
    HWND found;
  } search{pid, cls, caption, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        // TRUE continues the enumeration; FALSE stops it at the first match.
        if (owner != s->pid || s->cls != name || !IsWindowVisible(w)) return TRUE;
        if (!s->caption.empty() && windowText(w) != s->caption) return TRUE;
        s->found = w;
        return FALSE;
      },
      LPARAM(&search));
  return search.found;
}
