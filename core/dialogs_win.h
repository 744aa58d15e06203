#pragma once
// The real dialogs behind `dialogSeam()`: message boxes and the Explorer-style open and save
// dialogs owned by `hwndMain`, the modal prompt window and the exception dictionary's dialog.
#include "core/dialogs.h"

// The seam that shows the real dialogs.
DialogSeam systemDialogs();
// Points `dialogSeam()` at them; start-up calls this once before anything may show a dialog.
void useSystemDialogs();
