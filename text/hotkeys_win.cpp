// WM_HOTKEY of the main window: the two clipboard conversions.
#include "core/shared/messages.h"
#include "core/shared/prompt_win.h"
#include "text/clipboard.h"
#include "text/clipboard_win.h"

void handleHotkey(WPARAM id) {
  if (hwndPrompt) return;  // keys belong to the open prompt
  if (id == WPARAM(hotkeyToLatin)) globalTranslate(Direction::CyrToLat);
  else if (id == WPARAM(hotkeyToCyrillic)) globalTranslate(Direction::LatToCyr);
}
