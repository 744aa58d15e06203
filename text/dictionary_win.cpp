#include "text/dictionary_win.h"

#include <algorithm>

#include "core/shared/assets_win.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/shared/prompt_win.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "text/dictionary.h"

namespace {
constexpr wchar_t dictionaryClass[] = L"DokvelaDictionaryRefined11";

HWND makeControl(LPCWSTR cls, const std::string& text, DWORD style, const Rect& r, int id, HINSTANCE instance) {
  return makeDialogChild(hwndDictionary, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r, id, instance);
}

std::string comboText(HWND combo) {
  const LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return "";
  const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
  if (n == CB_ERR) return "";
  std::u16string buf(size_t(n) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(buf.data()));
  return fromUTF16(std::u16string_view(buf.c_str()));
}

// Which of the three controls has the focus (a control's own child counts), or −1.
int focusedField() {
  HWND f = GetFocus();
  for (int i = 0; i < 3; ++i) {
    HWND c = hwndDictionaryFields[size_t(i)];
    if (f && (f == c || IsChild(c, f))) return i;
  }
  return -1;
}

void save(HWND hwnd) {
  const std::string latin = windowText(hwndDictionaryFields[0]), cyrillic = windowText(hwndDictionaryFields[1]);
  auto values = dictionaryAccept(latin, cyrillic, comboText(hwndDictionaryFields[2]));
  if (!values) {
    const std::u16string text = toUTF16(dictionaryRefusal(latin, cyrillic)), caption = toUTF16(dictionaryBoxCaption);
    MessageBoxW(hwnd, wideChars(text), wideChars(caption), MB_OK | MB_ICONINFORMATION);
    return;
  }
  dictionaryResult = std::move(*values);
  dictionaryAccepted = true;
  DestroyWindow(hwnd);
}

void drawButton(HDC hdc, const Rect& r, bool hot, Color fill, Color hotFill, Color border, Color text,
                std::string_view label) {
  drawRounded(hdc, r.X, r.Y, r.W, r.H, 12, hot ? hotFill : fill, border, 1);
  drawText(hdc, label, r.X, r.Y, r.W, r.H, fontLabel, text, textCentre);
}

// The height of one line of the fields' font.
int fieldLineHeight(HWND dialog) {
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, fontLabel ? HGDIOBJ(fontLabel) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return int(tm.tmHeight);
}

// The combo box draws a sunken border in the system's colours whatever the look, and Common
// Controls 6 a frame of the window colour one pixel inside it, around its text: the colour of
// the card goes over both, so that the frame the dialog draws shows instead. Off-screen, as a
// window's half-painted picture may reach the screen (Wine puts it there when a paint takes
// long) and stay there until the thread next waits for input.
WNDPROC comboProc = nullptr;
LRESULT CALLBACK framedComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return CallWindowProcW(comboProc, hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc{};
  GetClientRect(hwnd, &rc);
  paintOffScreen(dc, rc.right, rc.bottom, [hwnd, &rc](HDC mem) {
    CallWindowProcW(comboProc, hwnd, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT);
    const int e = GetSystemMetrics(SM_CXEDGE) + 1;
    const Color card = themeSurface(colorWhite);
    fillRect(mem, 0, 0, rc.right, e, card);
    fillRect(mem, 0, rc.bottom - e, rc.right, e, card);
    fillRect(mem, 0, 0, e, rc.bottom, card);
    fillRect(mem, rc.right - e, 0, e, rc.bottom, card);
  });
  EndPaint(hwnd, &ps);
  return 0;
}

// The combo box centred in its frame at its closed height; the open list is a window of its
// own and keeps its full size.
void placeCombo(HWND combo) {
  RECT wr{};
  GetWindowRect(combo, &wr);
  const Rect r = dictionaryControlRect(2, int(wr.bottom - wr.top));
  MoveWindow(combo, r.X, r.Y, r.W, dictionaryListH, FALSE);
  comboProc = WNDPROC(SetWindowLongPtrW(combo, GWLP_WNDPROC, LONG_PTR(framedComboProc)));
}

void paintDictionary(HDC hdc, const RECT& client) {
  // The whole client area: with its frame the window's client is wider than the 620 × 460 of
  // the design, and a strip left unpainted would show whatever lay there before.
  fillRect(hdc, 0, 0, std::max<int>(620, client.right), std::max<int>(460, client.bottom), rgb(246, 249, 255));
  drawRounded(hdc, 18, 18, 584, 324, 16, colorWhite, rgb(216, 229, 247), 1);
  if (iconTranslate) drawIcon(hdc, 34, 30, iconTranslate, 42);
  drawText(hdc, dictionaryBoxCaption, 90, 29, 480, 28, fontSection, rgb(23, 59, 119), textLeft);
  drawText(hdc, dictionarySubtitle, 90, 58, 480, 22, fontBody, rgb(97, 119, 155), textLeft);
  for (int i = 0; i < 3; ++i) {
    const Rect l = dictionaryLabelRect(i);
    drawText(hdc, dictionaryFieldLabels[size_t(i)], l.X, l.Y, l.W, l.H, fontLabel, rgb(35, 66, 117), textLeft);
    const Rect f = dictionaryFrameRect(i);
    drawRounded(hdc, f.X, f.Y, f.W, f.H, 9, colorWhite, rgb(165, 191, 232), 1);
  }
  drawText(hdc, dictionaryKeysHint, 34, 346, 548, 20, fontSmall, rgb(100, 123, 158), textLeft);
  drawButton(hdc, dictionaryCancelRect, dictionaryHover == 1, colorWhite, rgb(235, 243, 255), rgb(196, 213, 239),
             rgb(47, 76, 123), "Bekor qilish");
  drawButton(hdc, dictionarySaveRect, dictionaryHover == 2, rgb(37, 99, 235), rgb(29, 78, 216), rgb(37, 99, 235),
             colorWhite, "Saqlash");
}
}  // namespace

LRESULT CALLBACK dictionaryProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Off-screen, so that a hover change does not flicker.
      paintOffScreen(dc, rc.right, rc.bottom, [&rc](HDC mem) { paintDictionary(mem, rc); });
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int h = dictionaryHoverAt(short(LOWORD(lp)), short(HIWORD(lp)));
      if (h != dictionaryHover) {
        dictionaryHover = h;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      switch (dictionaryHoverAt(short(LOWORD(lp)), short(HIWORD(lp)))) {
        case 1: SendMessageW(hwnd, WM_COMMAND, dictionaryCancelCommand, 0); break;
        case 2: SendMessageW(hwnd, WM_COMMAND, dictionarySaveCommand, 0); break;
      }
      return 0;
    case WM_COMMAND:
      if ((HIWORD(wp) == EN_SETFOCUS || HIWORD(wp) == CBN_SETFOCUS) && LOWORD(wp) >= idDictionaryLatin &&
          LOWORD(wp) <= idDictionaryCategory) {
        dictionaryFocus = LOWORD(wp) - idDictionaryLatin;
        return 0;
      }
      if (LOWORD(wp) == dictionarySaveCommand) {
        save(hwnd);
        return 0;
      }
      if (LOWORD(wp) == dictionaryCancelCommand) {
        dictionaryAccepted = false;
        DestroyWindow(hwnd);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // Activated, the window itself takes the focus: hand it on to the field that had it, so
      // that typing after a switch of windows (or a late activation) still lands in a field.
      if (HWND field = hwndDictionaryFields[size_t(dictionaryFocus)]) SetFocus(field);
      return 0;
    case WM_CLOSE:
      dictionaryAccepted = false;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      hwndDictionary = nullptr;
      hwndPrompt = nullptr;  // before the main window is enabled again
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      if (editBrush) {
        HDC dc = HDC(wp);
        SetBkColor(dc, themeSurface(colorWhite));
        SetTextColor(dc, darkTheme ? RGB(214, 226, 245) : RGB(35, 66, 117));
        return LRESULT(editBrush);
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

PromptResult runDictionaryDialog(const PromptRequest& request) {
  // One prompt or dialog at a time: a second one would take over the first one's loop and state.
  if (hwndPrompt || hwndDictionary) return {};
  dictionaryAccepted = false;
  dictionaryResult.clear();
  dictionaryHover = 0;
  dictionaryFocus = 0;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  registerDialogClass(instance, dictionaryClass, dictionaryProc);
  RECT main{};
  if (hwndMain) GetWindowRect(hwndMain, &main);
  const Point at = dictionaryOrigin({main.left, main.top, main.right - main.left, main.bottom - main.top});
  const std::u16string title = toUTF16(request.title);
  hwndDictionary = CreateWindowExW(WS_EX_DLGMODALFRAME, dictionaryClass, wideChars(title),
                                   WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, at.X, at.Y, dictionaryWindowW,
                                   dictionaryWindowH, hwndMain, nullptr, instance, nullptr);
  if (!hwndDictionary) return {};
  HWND dialog = hwndDictionary;
  hwndPrompt = dialog;

  auto value = [&](size_t i) { return i < request.values.size() ? request.values[i] : std::string(); };
  // Each edit one line of its font high, centred in the frame the dialog draws, so that its text
  // sits in the frame's middle rather than at its top.
  const int lineH = fieldLineHeight(dialog);
  hwndDictionaryFields[0] = makeControl(L"EDIT", value(0), ES_AUTOHSCROLL, dictionaryControlRect(0, lineH),
                                        idDictionaryLatin, instance);
  hwndDictionaryFields[1] = makeControl(L"EDIT", value(1), ES_AUTOHSCROLL, dictionaryControlRect(1, lineH),
                                        idDictionaryCyrillic, instance);
  const Rect frame = dictionaryFrameRect(2);
  HWND combo = makeControl(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, {frame.X, frame.Y, frame.W, dictionaryListH},
                           idDictionaryCategory, instance);
  hwndDictionaryFields[2] = combo;
  const DictionaryCategoryList list = dictionaryCategoryList(value(2));
  for (const std::string& item : list.items) {
    const std::u16string t = toUTF16(item);
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(wideChars(t)));
  }
  SendMessageW(combo, CB_SETCURSEL, WPARAM(list.selected), 0);
  placeCombo(combo);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(hwndDictionaryFields[0]);

  const bool closed = runModalLoop(hwndDictionary, [dialog](MSG& m) {
    if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE)) {
      SendMessageW(dialog, WM_COMMAND, m.wParam == VK_RETURN ? dictionarySaveCommand : dictionaryCancelCommand, 0);
      return true;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_TAB) {
      SetFocus(hwndDictionaryFields[size_t(dictionaryNextFocus(focusedField(), keyDown(VK_SHIFT)))]);
      return true;
    }
    return false;
  });
  if (!closed) dictionaryAccepted = false;
  hwndDictionaryFields = {};
  if (!dictionaryAccepted) return {};
  return {dictionaryResult, true};
}
