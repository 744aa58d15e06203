#include "paint/editor_slot.h"

#include "core/base/window.h"
#include "core/base/work.h"
#include "core/window_state.h"
#include "pdf/jobs.h"

PDFEditorPanel pdfEditorPanel() { return {}; }

void dropEditorResult() {}

std::vector<HoverTarget> editorWorkspaceTargets() { return {}; }

bool editorWorkspaceClickAt(int32_t, int32_t) { return false; }

void startPDFEditorApply() {
  {
    std::lock_guard lock(workMu);
    if (workState) return;
  }
  if (converting || pdfBusy) return;
  // No PDF can be open yet.
  setPDFStatus("Avval tahrirlash uchun PDF faylini tanlang.", "error");
  repaintWindow();
}

void saveEditorPDFResult() {}
