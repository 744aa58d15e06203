/*
 * Windows side of the page pictures: handles come from loadBMPBitmap, are freed with DeleteObject
 * and are measured from their DIB section.
 */
#include <windows.h>

#include "editor/page_bitmap.h"
#include "core/base/picture_win.h"

EditorBitmap loadEditorPageBitmap(const std::string& path) { return loadBMPBitmap(path); }

void releaseEditorPageBitmap(EditorBitmap bitmap) {
  if (bitmap) DeleteObject(static_cast<HBITMAP>(bitmap));
}

EditorBitmapInfo editorBitmapInfo(EditorBitmap bitmap) {
  DIBSECTION dib{};
  if (!bitmap || GetObjectW(static_cast<HBITMAP>(bitmap), sizeof dib, &dib) == 0) return {};
  // Each row is padded to 32 bits, so 595 pixels at 24 bits take (14280 + 31) / 32 * 4 = 1788
  // bytes.
  const size_t stride = ((size_t(dib.dsBm.bmWidth) * dib.dsBm.bmBitsPixel + 31) / 32) * 4;
  return {dib.dsBm.bmWidth, dib.dsBm.bmHeight, stride * size_t(dib.dsBm.bmHeight)};
}
