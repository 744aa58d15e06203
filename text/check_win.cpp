#include "text/check_win.h"

#include "core/base/utf.h"
#include "paint/kit/kit_win.h"
#include "text/check.h"

void drawCheckToolbar(HDC hdc, int x, int y, int w, int /*h*/) {
  CheckToolbar t = currentCheckToolbar(x, y, w);
  for (const auto& tab : t.tabs) {
    drawColorTab(hdc, tab.r.X, tab.r.Y, tab.r.W, tab.r.H, tab.label, tab.active, tab.colour);
    std::string mode(tab.mode);
    addProAction(tab.r, [mode] { checkTabClick(mode); });
  }
  if (!t.buttons) return;
  actionButton(hdc, t.check.r.X, t.check.r.Y, t.check.r.W, t.check.r.H, t.check.label, "", t.check.colour, true,
               t.check.enabled, startCheck);
  actionButton(hdc, t.apply.r.X, t.apply.r.Y, t.apply.r.W, t.apply.r.H, t.apply.label, "", t.apply.colour, true,
               t.apply.enabled, applyCheck);
}

bool replaceEditText(HWND edit, const std::string& text) {
  std::u16string wide = toUTF16(text);
  // The input's limit (500,000) applies to the whole text: a longer result would be cut
  // without a word. Pasted text can already exceed it, so the limit follows the text.
  auto limit = static_cast<size_t>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
  if (limit < wide.size()) SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(wide.size()), 0);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
  if (static_cast<size_t>(GetWindowTextLengthW(edit)) == wide.size()) return true;
  SendMessageW(edit, EM_UNDO, 0, 0);
  return false;
}
