/*
 * Installs the Win32 bitmap loader and DeleteObject as previewEnv's bitmap load and delete
 * functions.
 */
#include "pdf/previews_win.h"

#include <windows.h>

#include "core/base/picture_win.h"
#include "pdf/previews.h"

void usePDFPreviewBitmaps() {
  PreviewEnv& env = previewEnv();
  env.loadBitmap = [](const std::string& path) -> PreviewBitmap { return loadBMPBitmap(path); };
  env.deleteBitmap = [](PreviewBitmap b) { DeleteObject(static_cast<HGDIOBJ>(b)); };
}
