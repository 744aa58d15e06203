/*
 * Stands in for the editor on the PDF page: the panel reads path, edit count and result, while the
 * workspace offers no targets and takes no clicks.
 */
#include "paint/editor_slot.h"

#include "editor/state.h"

PDFEditorPanel pdfEditorPanel() {
  PDFEditorPanel p;
  p.open = !editorPath.empty();
  p.path = editorPath;
  p.operations = int(editorOps.size());
  p.hasResult = !editorResult.empty();
  return p;
}

void dropEditorResult() { editorResult.clear(); }

std::vector<HoverTarget> editorWorkspaceTargets() { return {}; }

bool editorWorkspaceClickAt(int32_t, int32_t) { return false; }
