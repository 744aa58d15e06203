#pragma once
// Connects the modules to Windows and to each other: the two seams that every module uses (the
// main window's, core/base/window.h, and the dialogs', core/shared/dialogs.h) and each module's own
// hooks. Every hook of the program is set here and nowhere else; tests set their own.

// Once at start-up, before the main window exists: a hook reads the window's state when it
// runs, not when it is set.
void wireModules();
