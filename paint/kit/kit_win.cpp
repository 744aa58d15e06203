/*
 * Win32 drawing primitives, plus helpers that measure text and theme edit controls. Each primitive
 * makes its own pens and brushes, selects them into the device context, draws, restores what was
 * selected and deletes what it made. Fill and border colours go through themeSurface and text
 * colours through themeText. Circles and lines draw their colours as given. While kitTrace is set,
 * fills, rounded shapes, circles and texts are recorded before drawing, numbered from one running
 * counter, so a test can tell what lies over what. Measuring selects the font only for the length
 * of one call.
 */
#include "paint/kit/kit_win.h"

#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "paint/kit/theme.h"

// Ties the kit's platform-free format constants and rgb to the DrawText flags and to RGB, so
// values built in kit.h reach GDI unchanged.
static_assert(textLeftEllipsis == (DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS));
static_assert(textCentreEllipsis == (DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS));
static_assert(textLeft == (DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
static_assert(textCentre == (DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
static_assert(textRight == (DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
static_assert(textRightTop == (DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX));
static_assert(textWrap == (DT_LEFT | DT_WORDBREAK | DT_NOPREFIX));
static_assert(textWrapCentre == (DT_CENTER | DT_WORDBREAK | DT_NOPREFIX));
static_assert(textMeasure == (DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX));
static_assert(textGlyph == (DT_CENTER | DT_VCENTER | DT_SINGLELINE));
static_assert(rgb(1, 2, 3) == RGB(1, 2, 3));

HFONT createFont(int height, int weight) {
  // In GDI a negative height asks for that character height in pixels, and width 0 lets the font
  // mapper pick a width that matches it.
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

namespace {
void traceShape(KitTrace::ShapeKind kind, int x, int y, int w, int h, Color fill, Color border) {
  // The counter is shared with drawText, so texts and shapes can be ordered against each other.
  if (kitTrace) kitTrace->shapes.push_back({kitTrace->drawn++, kind, {x, y, w, h}, fill, border});
}
}  // namespace

void fillRect(HDC hdc, int x, int y, int w, int h, Color c) {
  // The trace records the themed colours, the same ones FillRect paints.
  traceShape(KitTrace::ShapeKind::Fill, x, y, w, h, themeSurface(c), themeSurface(c));
  HBRUSH brush = CreateSolidBrush(themeSurface(c));
  RECT r{x, y, x + w, y + h};
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

namespace {
// Draws with a pen and a brush selected for the length of one call.
template <class F>
void withPenAndBrush(HDC hdc, HPEN pen, HBRUSH brush, bool ownBrush, F draw) {
  // Every caller passes a freshly made pen, so the pen is always deleted; the brush is deleted
  // only when ownBrush is true, because stock objects are not the caller's to delete.
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  draw();
  // The old objects go back into the context before deletion, since an object still selected into
  // a context must not be deleted.
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
  if (ownBrush) DeleteObject(brush);
}
}  // namespace

void drawRounded(HDC hdc, int x, int y, int w, int h, int radius, Color fill, Color border, int penWidth) {
  traceShape(KitTrace::ShapeKind::Rounded, x, y, w, h, themeSurface(fill), themeSurface(border));
  withPenAndBrush(hdc, CreatePen(PS_SOLID, penWidth, themeSurface(border)), CreateSolidBrush(themeSurface(fill)), true,
                  [&] { RoundRect(hdc, x, y, x + w, y + h, radius, radius); });
}

void drawRoundedOutline(HDC hdc, int x, int y, int w, int h, int radius, Color colour, int penWidth) {
  // The null brush leaves the inside unpainted, so only the ring is drawn; this shape is not
  // traced.
  withPenAndBrush(hdc, CreatePen(PS_SOLID, penWidth, themeSurface(colour)), HBRUSH(GetStockObject(NULL_BRUSH)), false,
                  [&] { RoundRect(hdc, x, y, x + w, y + h, radius, radius); });
}

void drawCircle(HDC hdc, int cx, int cy, int r, Color fill, Color border) {
  // Recorded as the 2r square around the centre, with the colours untouched by the theme.
  traceShape(KitTrace::ShapeKind::Circle, cx - r, cy - r, 2 * r, 2 * r, fill, border);
  withPenAndBrush(hdc, CreatePen(PS_SOLID, 1, border), CreateSolidBrush(fill), true,
                  [&] { Ellipse(hdc, cx - r, cy - r, cx + r, cy + r); });
}

void drawCircleOutline(HDC hdc, int cx, int cy, int r, Color colour, int penWidth) {
  // The inside is filled with a fixed blue, and that blue is what the trace records.
  traceShape(KitTrace::ShapeKind::Circle, cx - r, cy - r, 2 * r, 2 * r, RGB(9, 94, 201), colour);
  withPenAndBrush(hdc, CreatePen(PS_SOLID, penWidth, colour), CreateSolidBrush(RGB(9, 94, 201)), true,
                  [&] { Ellipse(hdc, cx - r, cy - r, cx + r, cy + r); });
}

void drawLine(HDC hdc, int x1, int y1, int x2, int y2, Color colour, int penWidth) {
  // Uses its own pen and the colour as given; nothing is themed or traced, and the current
  // position is left at (x2, y2).
  HPEN pen = CreatePen(PS_SOLID, penWidth, colour);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void drawFilledPolygon(HDC hdc, const std::vector<POINT>& points, Color fill, Color border) {
  // Fewer than three points enclose no area, so nothing is drawn.
  if (points.size() < 3) return;
  withPenAndBrush(hdc, CreatePen(PS_SOLID, 1, border), CreateSolidBrush(fill), true,
                  [&] { Polygon(hdc, points.data(), int(points.size())); });
}

void drawText(HDC hdc, std::string_view text, int x, int y, int w, int h, HFONT font, Color colour, unsigned format) {
  if (kitTrace) {
    RECT c{};
    GetClipBox(hdc, &c);
    // The clip box records how much of the box the context let through at that moment, which is
    // what a whole-page test needs to judge visibility.
    kitTrace->texts.push_back({kitTrace->drawn++, {x, y, w, h}, {c.left, c.top, c.right - c.left, c.bottom - c.top}, std::string(text),
                               font, themeText(colour), format});
    // With hideTexts set, the text is recorded but not drawn, so a test can see the pixels that
    // lie under it.
    if (kitTrace->hideTexts) return;
  }
  std::u16string wide = toUTF16(text);
  // A zero character would only cut the text short; drop it so the rest is drawn.
  std::erase(wide, u'\0');
  HGDIOBJ old = SelectObject(hdc, font);
  // A transparent background lets the card or button fill show between the glyphs.
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, themeText(colour));
  RECT r{x, y, x + w, y + h};
  DrawTextW(hdc, reinterpret_cast<LPCWSTR>(wide.c_str()), int(wide.size()), &r, format);
  // Only the font is restored; the background mode and text colour stay as set here.
  SelectObject(hdc, old);
}

void drawIcon(HDC hdc, int x, int y, HICON icon, int size) {
  if (!icon) return;
  DrawIconEx(hdc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
}

void paintOffScreen(HDC dc, int w, int h, const std::function<void(HDC)>& draw) {
  // A zero or negative size paints nothing.
  if (w < 1 || h < 1) return;
  HDC mem = CreateCompatibleDC(dc);
  // The bitmap is made compatible with the window's context, because a fresh memory context holds
  // only a 1×1 monochrome bitmap.
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  draw(mem);
  // The copy lands at (0, 0), so draw uses the same coordinates it would use on the window.
  BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void drawSpinner(HDC hdc, int cx, int cy, int active) {
  for (int i = 0; i < 12; ++i) {
    // Each of the twelve dots has radius 2 and its own place from spinnerDot; with cx = 100 and cy
    // = 50, dot 0 lies at (110, 50) and dot 3 at (100, 60).
    Point p = spinnerDot(i, cx, cy);
    Color c = i == active ? RGB(255, 255, 255) : RGB(160, 194, 239);
    drawCircle(hdc, p.X, p.Y, 2, c, c);
  }
}

void drawVerticalGradient(HDC hdc, int x, int y, int w, int h, Color top, Color bottom) {
  // The theme maps the two ends, not each band: the dark rule would turn a light gradient that
  // crosses its threshold into two flat colours with a step between them.
  for (const auto& b : gradientBands(y, h, themeSurface(top), themeSurface(bottom))) {
    // The bands already carry themed colours, so they are filled directly rather than through
    // fillRect, which would theme them a second time and trace them.
    HBRUSH brush = CreateSolidBrush(b.color);
    RECT r{x, b.y, x + w, b.y + b.h};
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
  }
}

int wrappedTextHeight(HDC hdc, std::string_view text, int w, HFONT font) {
  const std::wstring t = wideText(text);
  RECT r{0, 0, w, 0};
  HGDIOBJ old = SelectObject(hdc, font);
  // DT_CALCRECT draws nothing. It grows r.bottom to fit the wrapped text, so with a top of 0,
  // bottom is the height.
  DrawTextW(hdc, t.c_str(), int(t.size()), &r, textMeasure);
  SelectObject(hdc, old);
  return r.bottom;
}

int textLineWidth(HDC hdc, std::string_view text, HFONT font) {
  const std::wstring t = wideText(text);
  SIZE size{};
  HGDIOBJ old = SelectObject(hdc, font);
  // Measures a single line with no wrapping; if the call fails, the zeroed SIZE gives a width of
  // 0.
  GetTextExtentPoint32W(hdc, t.c_str(), int(t.size()), &size);
  SelectObject(hdc, old);
  return size.cx;
}

namespace {
// The look last applied to a control, kept on the control itself: 1 light, 2 dark.
constexpr const wchar_t* editLookProp = L"DokvelaEditLook";
using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
SetWindowThemeFn setWindowTheme() {
  // uxtheme.dll is looked up once, on the first call, and is never freed; if the library or the
  // function is missing, this returns null and theming is skipped.
  static const SetWindowThemeFn f = [] {
    HMODULE m = LoadLibraryW(L"uxtheme.dll");
    return m ? reinterpret_cast<SetWindowThemeFn>(reinterpret_cast<void*>(GetProcAddress(m, "SetWindowTheme"))) : nullptr;
  }();
  return f;
}
}  // namespace

// A null control, or one never themed, has no property and reads as not dark.
bool editControlDark(HWND control) { return control && GetPropW(control, editLookProp) == reinterpret_cast<HANDLE>(2); }

void themeEditControl(HWND control) {
  if (!control) return;
  // Light is stored as 1 rather than 0, so a control that was never themed (no property) stays
  // distinct from one set to light.
  const HANDLE was = GetPropW(control, editLookProp), now = reinterpret_cast<HANDLE>(darkTheme ? 2 : 1);
  // Calls that bring no change cost nothing, so this can run on every paint.
  if (was == now) return;
  SetPropW(control, editLookProp, now);
  // A control never themed has the default look already.
  if (!was && !darkTheme) return;
  // A null theme name brings back the default look; the property is stored even when uxtheme
  // cannot be loaded.
  if (const SetWindowThemeFn f = setWindowTheme()) f(control, darkTheme ? L"DarkMode_Explorer" : nullptr, nullptr);
}
