#pragma once
// The process panel's main button on the edit tool: applies the edit list to the open PDF,
// or saves the edited PDF that waits in `editorResult`. UI thread only.

void startPDFEditorApply();
void saveEditorPDFResult();
