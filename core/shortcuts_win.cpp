/*
 * Turns a WM_KEYDOWN into a ShortcutInput snapshot and carries out the action that shortcutAction
 * picks for it. The snapshot holds the key, the live modifier state, the page, the PDF tool, the
 * focus and the busy flags. Page changes only set the shared currentPage and repaint. A true
 * return tells runMessageLoop to skip TranslateMessage and DispatchMessageW for that message.
 */
#include "core/shortcuts_win.h"

#include "core/shortcuts.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "editor/model.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

namespace {

// The f != nullptr guards stop a null focus from matching a text control whose handle is still
// null. Focus on any other window gives Other.
ShortcutFocus textFocus() {
  const HWND f = GetFocus();
  if (f != nullptr && f == hwndTextInput) return ShortcutFocus::TextInput;
  if (f != nullptr && f == hwndTextOutput) return ShortcutFocus::TextOutput;
  return ShortcutFocus::Other;
}

void showPage(Page page) {
  currentPage = page;
  invalidate();
}

}  // namespace

bool handleShortcut(const MSG& m) {
  if (m.message != WM_KEYDOWN) return false;
  // The modifiers come from keyDown when the message is handled, not from the message itself.
  ShortcutInput in{.key = int(m.wParam),
                   .ctrl = keyDown(VK_CONTROL),
                   .shift = keyDown(VK_SHIFT),
                   .alt = keyDown(VK_MENU),
                   .page = currentPage,
                   .tool = pdfTool,
                   .focus = textFocus(),
                   .converting = converting,
                   .pdfBusy = pdfBusy};
  switch (shortcutAction(in)) {
    case ShortcutAction::None: return false;
    case ShortcutAction::FocusInput: SetFocus(hwndTextInput); return true;
    case ShortcutAction::FocusOutput: SetFocus(hwndTextOutput); return true;
    case ShortcutAction::SelectAll:
      // Any focus other than TextInput selects in the output box, Other included. Passing 0 and -1
      // to EM_SETSEL selects the whole text.
      SendMessageW(in.focus == ShortcutFocus::TextInput ? hwndTextInput : hwndTextOutput, EM_SETSEL, 0, -1);
      return true;
    case ShortcutAction::ShowHelp: showPage(Page::Help); return true;
    case ShortcutAction::ConvertNow:
      scheduleText();
      beginText();
      return true;
    case ShortcutAction::CopyOutput: copyText(); return true;
    case ShortcutAction::Open: openCurrentFile(); return true;
    case ShortcutAction::ShowPDF: showPage(Page::PDF); return true;
    case ShortcutAction::Save: saveCurrent(); return true;
    case ShortcutAction::ShowText: showPage(Page::Text); return true;
    case ShortcutAction::EditorUndo: {
      // When editorUndoShortcut reports false, the key is not consumed and goes on to normal
      // dispatch. A repaint happens only after an undo.
      if (!editorUndoShortcut()) return false;
      invalidate();
      return true;
    }
    // The key is consumed and nothing happens.
    case ShortcutAction::Swallow: return true;
  }
  // Only reached for an action value that no case above names.
  return false;
}
