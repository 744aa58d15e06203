#pragma once
// The real dialogs behind `dialogSeam()`: message boxes and the Explorer-style open and save
// dialogs owned by `hwndMain` and the modal prompt window. The exception dictionary's dialog is a
// feature's (text/dictionary_win.h), which the window glue installs beside them.
#include "core/shared/dialogs.h"

// The seam that shows the real dialogs.
DialogSeam systemDialogs();
// Points `dialogSeam()` at them; start-up calls this once before anything may show a dialog.
void useSystemDialogs();
