#include "text/workspace_win.h"

#include "core/base/utf.h"
#include "core/messages.h"
#include "core/window_state_win.h"
#include "paint/kit_win.h"
#include "paint/textpage.h"
#include "paint/theme.h"
#include "paint/theme_win.h"
#include "text/workspace.h"

namespace {
HWND createEdit(int id, DWORD extraStyle) {
  const DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | extraStyle;
  HWND h = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 1, 1, hwndMain, reinterpret_cast<HMENU>(INT_PTR(id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!h) return nullptr;
  SendMessageW(h, WM_SETFONT, WPARAM(fontLabel), TRUE);
  SendMessageW(h, EM_SETLIMITTEXT, textControlLimit, 0);
  return h;
}
}  // namespace

void createTextControls() {
  hwndTextInput = createEdit(textInputControlID, 0);
  hwndTextOutput = createEdit(textOutputControlID, ES_READONLY);
  textControlRects[0] = textControlRects[1] = {};
}

void layoutTextControls(bool show, int x, int y, int w, int h) {
  if (!hwndTextInput || !hwndTextOutput) return;
  HWND controls[2] = {hwndTextInput, hwndTextOutput};
  if (!show) {
    for (HWND c : controls) ShowWindow(c, SW_HIDE);
    return;
  }
  const TextControlsLayout l = textControlsLayout(x, y, w, h);
  const Rect want[2] = {l.input, l.output};
  for (int i = 0; i < 2; ++i) {
    if (!(want[i] == textControlRects[i])) {
      MoveWindow(controls[i], want[i].X, want[i].Y, want[i].W, want[i].H, TRUE);
      textControlRects[i] = want[i];
    }
    ShowWindow(controls[i], SW_SHOW);
  }
}

void setWindowString(HWND hwnd, std::string_view text) {
  const std::u16string u = toUTF16(windowLineEnds(text));
  SetWindowTextW(hwnd, reinterpret_cast<const wchar_t*>(u.c_str()));
}

std::string windowString(HWND hwnd) {
  if (!hwnd) return {};
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::u16string buf(size_t(n) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(buf.data()), n + 1);
  buf.resize(size_t(got > 0 ? got : 0));
  return fromUTF16(buf);
}

HBRUSH textControlColours(HWND control, HDC dc) {
  if (!control || (control != hwndTextInput && control != hwndTextOutput)) return nullptr;
  SetBkColor(dc, themeSurface(colorWhite));
  SetTextColor(dc, themeText(editTextColour));
  return editBrush;
}
