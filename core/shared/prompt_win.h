#pragma once
// The modal prompt window: its own class "QorvanexPromptV81" and message loop, owned by
// `hwndMain`, which stays disabled while it is open. UI thread only.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/shared/prompt.h"

// The open prompt (or the exception dictionary's dialog); 0 when none. The main message loop
// and the hotkeys leave keys to it while it is set.
inline HWND hwndPrompt = nullptr;
inline std::vector<HWND> promptEdits;            // the edit controls in field order
inline std::vector<std::string> promptValues;    // the texts read when the user saved
inline bool promptAccepted = false;              // closed by saving

// Shows the prompt and runs its loop until it closes; the real `dialogSeam().prompt`. Returns
// at once, not saved, while another prompt is open or when the window cannot be made. A quit
// message that arrives while it is open closes it and is posted again.
PromptResult runPromptWindow(const PromptRequest& request);
LRESULT CALLBACK promptWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The window's whole text.
std::string windowText(HWND hwnd);

// Shared by the prompt and the dictionary dialog. The modal loop: disables the main window and
// runs the loop until window is 0 (its window procedure clears it on WM_DESTROY), each message
// offered to handled first (true: taken) and else translated and dispatched. When the quit
// message comes first, the window is destroyed here and window cleared. Either way the main
// window is enabled and focused again, and a quit message is posted again. True when the window
// closed itself.
bool runModalLoop(HWND& window, const std::function<bool(MSG&)>& handled);
// Registers a dialog window class with the
// program's icon and the arrow cursor (a second registration fails harmlessly), and makes a
// child control of the given style in the label font.
void registerDialogClass(HINSTANCE instance, LPCWSTR name, WNDPROC proc);
HWND makeDialogChild(HWND parent, LPCWSTR cls, const std::string& text, DWORD style, const Rect& r, int id,
                     HINSTANCE instance);
