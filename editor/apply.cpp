#include "editor/apply.h"

#include <mutex>

#include "core/base/window.h"
#include "core/base/work.h"
#include "core/window_state.h"
#include "editor/model.h"

// The apply job comes with the Sejda client; until then the button says what it needs first.
void startPDFEditorApply() {
  {
    std::lock_guard lock(workMu);
    if (workState) return;
  }
  if (converting || pdfBusy) return;
  if (editorPath.empty()) pdfStatus = "Avval tahrirlash uchun PDF faylini tanlang.";
  else pdfStatus = "Tahrirlarni qo‘llash hali mavjud emas.";
  pdfStatusKind = "error";
  repaintWindow();
}

void saveEditorPDFResult() {}
