#pragma once
// What the PDF page needs of the editor: the state its process panel and its tab show, its
// result that the tab drops, its workspace targets and clicks, and the main button's two
// actions (editor/apply.h). The editor's page view is not built yet: the panel reads the
// editor's state (editor/state.h), the tool has no targets of its own and its workspace is an
// empty card (editor_slot_win.h). Replace these two files when the view comes. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/hover_ids.h"
#include "editor/apply.h"  // the main button's two actions

struct PDFEditorPanel {
  bool open{false};       // a PDF is open (its path below)
  std::string path;
  int pageCount{0};
  int operations{0};      // edits waiting to be applied
  int pageTextBlocks{0};  // text runs known on the current page
  bool hasResult{false};  // an edited PDF waits to be saved
};
PDFEditorPanel pdfEditorPanel();
// Empties the edited PDF waiting to be saved.
void dropEditorResult();

std::vector<HoverTarget> editorWorkspaceTargets();
bool editorWorkspaceClickAt(int32_t x, int32_t y);
