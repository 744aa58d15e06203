#pragma once
// The Windows clipboard and the global hotkeys behind clipboardHooks (text/clipboard.h).
// UI thread only.
#include <windows.h>

#include <string_view>

#include "core/base/error.h"
#include "text/clipboard.h"

// The clipboard's Unicode text, opened for the main window.
Result<std::string> systemReadClipboard();
// text (without NULs) as the clipboard's Unicode text; the block belongs to the system after.
Status systemWriteClipboard(std::string_view text);
// The clipboard, the hotkeys of hwndMain and the information sound, for clipboardHooks().
ClipboardHooks systemClipboard();
// WM_HOTKEY: id 7401 converts the clipboard to Latin, 7402 to Cyrillic; nothing while a modal
// prompt is open.
void handleHotkey(WPARAM id);
