#pragma once
// The message loop's shortcut filter: reads the key, the modifiers and the focus of a
// WM_KEYDOWN and carries out what shortcutAction (shortcuts.h) decides. UI thread only.
#include <windows.h>

// True when the message was consumed and goes no further.
bool handleShortcut(const MSG& m);
