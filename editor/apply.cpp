#include "editor/apply.h"

#include <mutex>

#include "core/base/window.h"
#include "core/base/work.h"
#include "core/window_state.h"
#include "editor/model.h"

// The apply job and the saving of its result come with the Sejda client; until then the button
// only says what it needs first.
void startPDFEditorApply() {
  {
    std::lock_guard lock(workMu);
    if (workState) return;
  }
  if (converting || pdfBusy) return;
  if (!editorPath.empty()) return;
  pdfStatus = "Avval tahrirlash uchun PDF faylini tanlang.";
  pdfStatusKind = "error";
  repaintWindow();
}

void saveEditorPDFResult() {}
