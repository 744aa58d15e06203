#pragma once
// The Win32 side of the checks: the toolbar painter and the undoable replacement of the
// input edit control that applyCheck goes through. UI thread only.
#include <windows.h>

#include <string>

// Paints the mode tabs (and in a check mode the two buttons) along the top of the text page
// and registers their click targets in proActions. h is not used.
void drawCheckToolbar(HDC hdc, int x, int y, int w, int h);

// Selects the whole text of edit and replaces it with text as one undoable edit (EM_SETSEL,
// EM_REPLACESEL with undo). The control's text limit is raised first when text is longer, so
// nothing is cut; false (and the old text restored) when the control still did not take it.
bool replaceEditText(HWND edit, const std::string& text);
