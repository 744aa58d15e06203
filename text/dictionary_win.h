#pragma once
// The exception dictionary's dialog: a window of its own class "DokvelaDictionaryRefined11",
// painted by the program, with two edits and a drop-down list, running its own message loop
// while the main window is disabled. It uses `hwndPrompt` like the modal prompt, so only one
// of them is ever open. UI thread only.
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "core/shared/prompt.h"

inline HWND hwndDictionary = nullptr;  // the loop runs while it is set
inline std::array<HWND, 3> hwndDictionaryFields{};  // Latin, Cyrillic, category
inline int dictionaryHover = 0;  // 1 Cancel, 2 Save
inline int dictionaryFocus = 0;  // the field that last had the focus
inline bool dictionaryAccepted = false;
inline std::vector<std::string> dictionaryResult;

// The real `dialogSeam().dictionary`: request.values are the Latin, Cyrillic and category
// texts. Returns at once, not accepted, while another prompt or dialog is open or when the
// window cannot be made. A quit message that arrives while it is open closes it and is posted
// again.
PromptResult runDictionaryDialog(const PromptRequest& request);
LRESULT CALLBACK dictionaryProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
