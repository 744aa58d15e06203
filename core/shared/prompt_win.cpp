#include "core/shared/prompt_win.h"
#include "core/shared/window_state_win.h"

#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"

namespace {
constexpr wchar_t promptClass[] = L"QorvanexPromptV81";
constexpr int idSave = 1001, idCancel = 1002;
}  // namespace

std::string windowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::u16string buf(size_t(n) + 2, u'\0');
  GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(buf.data()), n + 2);
  return fromUTF16(std::u16string_view(buf.c_str()));
}

LRESULT CALLBACK promptWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      fillRect(hdc, 0, 0, rc.right, rc.bottom, RGB(247, 250, 255));
      fillRect(hdc, 0, 0, rc.right, 4, RGB(37, 99, 235));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == idSave) {
        promptValues.clear();
        for (HWND e : promptEdits) promptValues.push_back(windowText(e));
        promptAccepted = true;
        DestroyWindow(hwnd);
        return 0;
      }
      if (LOWORD(wp) == idCancel) {
        promptAccepted = false;
        DestroyWindow(hwnd);
        return 0;
      }
      break;
    case WM_CLOSE:
      promptAccepted = false;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      hwndPrompt = nullptr;
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (editBrush) {
        HDC dc = HDC(wp);
        SetBkColor(dc, themeSurface(RGB(255, 255, 255)));
        SetTextColor(dc, darkTheme ? RGB(214, 226, 245) : RGB(30, 60, 110));
        return LRESULT(editBrush);
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

PromptResult runPromptWindow(const PromptRequest& request) {
  int n = int(request.labels.size());
  // One prompt at a time: a second one would steal the first one's state.
  if (n == 0 || hwndPrompt) return {};
  promptEdits.clear();
  promptValues.clear();
  promptAccepted = false;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  registerDialogClass(instance, promptClass, promptWndProc);
  PromptLayout layout = promptLayout(n);
  Point at = centredOnScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), layout.width,
                             layout.height);
  std::u16string title = toUTF16(request.title);
  hwndPrompt = CreateWindowExW(WS_EX_APPWINDOW, promptClass, wideChars(title), WS_VISIBLE | WS_CAPTION | WS_SYSMENU, at.X,
                               at.Y, layout.width, layout.height, hwndMain, nullptr, instance, nullptr);
  if (!hwndPrompt) return {};
  HWND prompt = hwndPrompt;

  for (int i = 0; i < n; ++i) {
    const PromptField& f = layout.fields[size_t(i)];
    makeDialogChild(hwndPrompt, L"STATIC", request.labels[size_t(i)], WS_CHILD | WS_VISIBLE, f.label, -1, instance);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    style |= f.multiLine ? (ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN) : ES_AUTOHSCROLL;
    std::string value = size_t(i) < request.values.size() ? request.values[size_t(i)] : std::string();
    promptEdits.push_back(makeDialogChild(hwndPrompt, L"EDIT", value, style, f.edit, 2000 + i, instance));
  }
  makeDialogChild(hwndPrompt, L"BUTTON", "Saqlash", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                  layout.save, idSave, instance);
  makeDialogChild(hwndPrompt, L"BUTTON", "Bekor qilish", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                  layout.cancel, idCancel, instance);
  if (!promptEdits.empty()) SetFocus(promptEdits.front());
  ShowWindow(prompt, SW_SHOW);
  UpdateWindow(prompt);

  const bool closed = runModalLoop(hwndPrompt, [](MSG& m) {
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SendMessageW(hwndPrompt, WM_COMMAND, idCancel, 0);
      return true;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN && !(GetKeyState(VK_SHIFT) & 0x8000)) {
      SendMessageW(hwndPrompt, WM_COMMAND, idSave, 0);
      return true;
    }
    return bool(IsDialogMessageW(hwndPrompt, &m));
  });
  if (!closed) promptAccepted = false;
  return {promptValues, promptAccepted};
}

bool runModalLoop(HWND& window, const std::function<bool(MSG&)>& handled) {
  if (hwndMain) EnableWindow(hwndMain, FALSE);
  bool quit = false;
  WPARAM quitCode = 0;
  MSG m;
  while (window) {
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      quitCode = m.wParam;
      break;
    }
    if (handled(m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The loop ended without the window closing (the quit message): close it as cancelled.
  const bool closed = !window;
  if (window) {
    DestroyWindow(window);
    window = nullptr;
  }
  if (hwndMain) {
    EnableWindow(hwndMain, TRUE);
    SetFocus(hwndMain);
  }
  // The quit message belongs to the main loop: post it again so the program still exits.
  if (quit) PostQuitMessage(int(quitCode));
  return closed;
}

void registerDialogClass(HINSTANCE instance, LPCWSTR name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = iconAppSmall;
  wc.hIconSm = iconAppSmall;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);  // fails harmlessly when an earlier dialog registered it
}

HWND makeDialogChild(HWND parent, LPCWSTR cls, const std::string& text, DWORD style, const Rect& r, int id,
                     HINSTANCE instance) {
  const std::u16string t = toUTF16(text);
  HWND h = CreateWindowExW(0, cls, wideChars(t), style, r.X, r.Y, r.W, r.H, parent, HMENU(INT_PTR(id)), instance, nullptr);
  if (fontLabel) SendMessageW(h, WM_SETFONT, WPARAM(fontLabel), TRUE);
  return h;
}
