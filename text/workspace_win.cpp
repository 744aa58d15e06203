/*
 * Creates the text workspace's two multi-line edit controls as children of hwndMain and moves text
 * between them and UTF-8 strings. setWindowString converts line ends with windowLineEnds, then to
 * UTF-16, before SetWindowTextW; windowString reads the UTF-16 text back and converts it to UTF-8.
 */
#include "text/workspace_win.h"

#include "core/base/utf.h"
#include "core/shared/messages.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"
#include "text/workspace.h"

namespace {
HWND createEdit(int id, DWORD extraStyle) {
  const DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | extraStyle;
  // Without WS_VISIBLE and at 1 × 1 the control stays hidden until it is shown and sized; the id
  // travels in the HMENU argument, as child windows take it.
  HWND h = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 1, 1, hwndMain, reinterpret_cast<HMENU>(INT_PTR(id)),
                           GetModuleHandleW(nullptr), nullptr);
  // On failure the caller stores null, and the font and limit are not set.
  if (!h) return nullptr;
  SendMessageW(h, WM_SETFONT, WPARAM(fontLabel), TRUE);
  // EM_SETLIMITTEXT caps how much text typing or pasting can add to the control.
  SendMessageW(h, EM_SETLIMITTEXT, textControlLimit, 0);
  return h;
}
}  // namespace

void createTextControls() {
  hwndTextInput = createEdit(textInputControlID, 0);
  hwndTextOutput = createEdit(textOutputControlID, ES_READONLY);
  textControlRects[0] = textControlRects[1] = {};
}

void setWindowString(HWND hwnd, std::string_view text) {
  const std::u16string u = toUTF16(windowLineEnds(text));
  SetWindowTextW(hwnd, reinterpret_cast<const wchar_t*>(u.c_str()));
}

std::string windowString(HWND hwnd) {
  if (!hwnd) return {};
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  // One more unit than the length, for the terminating NUL that GetWindowTextW writes.
  std::u16string buf(size_t(n) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(buf.data()), n + 1);
  // Trims to the count actually copied, which can be less than the length reported earlier, and to
  // zero on failure.
  buf.resize(size_t(got > 0 ? got : 0));
  return fromUTF16(buf);
}
