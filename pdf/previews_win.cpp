#include "pdf/previews_win.h"

#include <windows.h>

#include "editor/analysis.h"
#include "pdf/bitmap_win.h"
#include "pdf/inputs_hooks.h"
#include "pdf/previews.h"

void installPDFPreviews() {
  PreviewEnv& env = previewEnv();
  env.loadBitmap = [](const std::string& path) -> PreviewBitmap { return loadBMPBitmap(path); };
  env.deleteBitmap = [](PreviewBitmap b) { DeleteObject(static_cast<HGDIOBJ>(b)); };
  pdfInputHooks.QueuePDFPreview = [](const std::string& path, int64_t pages) {
    queuePDFPreview(path, pages > INT32_MAX ? INT32_MAX : int(pages));
  };
  EditorAnalysisEnv analysis;
  analysis.thumbnail = [](const std::string& path, int page) -> EditorBitmap { return getPDFPreviewBitmap(path, page); };
  setEditorAnalysisEnv(std::move(analysis));
}
