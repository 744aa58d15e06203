#pragma once
// The modal prompt window: its own class "QorvanexPromptV81" and message loop, owned by
// `hwndMain`, which stays disabled while it is open. UI thread only.
#include <windows.h>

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

// Shared by the prompt and the dictionary dialog: registers a dialog window class with the
// program's icon and the arrow cursor (a second registration fails harmlessly), and makes a
// child control of the given style in the label font.
void registerDialogClass(HINSTANCE instance, LPCWSTR name, WNDPROC proc);
HWND makeDialogChild(HWND parent, LPCWSTR cls, const std::string& text, DWORD style, const Rect& r, int id,
                     HINSTANCE instance);
