#pragma once
// What the Windows tests hand to the window or read back from its dialogs.
#include <windows.h>

#include <string>
#include <vector>

// A WM_DROPFILES payload naming paths (wide names), as Explorer sends it.
HGLOBAL dropOf(const std::vector<std::string>& paths);

// The text of a message box: the last static control of the box that holds any.
std::string boxText(HWND box);
