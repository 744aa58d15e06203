#pragma once
// The text workspace: the text typed into the input control is converted into the other
// script as the user types. Every change restarts a 450 ms debounce; when it fires the text is
// converted on a background task with its own copies of the text, direction, switches and
// rules, and the result comes back as a UI task that is dropped unless the generation
// `textGen` is still the one noted at its start, so only the latest text's result is shown.
// A change while a conversion runs cancels its context as well.
//
// The logic here is portable: the two edit controls are reached through `textHooks()`; the
// timers, repaints and the background task through core/base/window.h. State and calls: UI
// thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/geometry.h"
#include "text/page_state.h"
#include "text/stores.h"

// The page's two edit controls; set at start-up by core/wiring_win.cpp, tests set their own.
// Only controlsExist may stay unset; the others are called without a check. Until the controls
// exist saveDraft does nothing, so an empty input never replaces the saved draft.
struct TextHooks {
  std::function<bool()> controlsExist;  // unset: they do
  std::function<std::string()> inputText;
  std::function<std::string()> outputText;
  std::function<void(std::string_view)> setInput;   // setWindowString on the input
  std::function<void(std::string_view)> setOutput;  // setWindowString on the output
};
TextHooks& textHooks();

// Line ends as the edit controls want them: CR LF becomes LF, then every LF CR LF (a lone CR
// stays), and every NUL character is removed.
std::string windowLineEnds(std::string_view text);
// What a counter shows for an edit control's text: its code points, a CR LF line end counting
// as the one character the user typed.
size_t shownCharacterCount(std::u16string_view text);
// True when the text holds only white space (or nothing).
bool blankText(std::string_view text);

// A change of the input, the direction, the mode or the rules (EN_CHANGE and others).
void scheduleText();
// Converts (or checks) now: the debounce timer's end, the convert-now shortcut.
void beginText();
// The work controller's shutdown step: cancels a running conversion, drops its result.
void stopText();

// The page's click actions.
void chooseTextDirection(Direction dir);          // a direction card
void pasteText();                                 // "Qo‘yish"
void clearText();                                 // "Tozalash"
void copyText();                                  // "Nusxalash"

// The draft: the workspace's side of text-draft.json.
// The draft to save now: the input's text, the mode, the direction and the time `at`.
TextDraft currentDraft(std::string at);
// Writes text-draft.json (enhancedPath), only when this copy changed its draft since it read or
// last wrote it, and never over a file another running copy wrote after that change (writeDraft);
// a failure shows "Qoralama saqlanmadi: " and the error in the status line. The timer's end
// clears draftTimerArmed first (the window procedure).
void saveDraft();
// Start-up: puts the saved draft (when there is one with text) into the input without
// scheduling a conversion, takes its valid direction and mode and says so in the status. What
// the workspace then holds is what this copy read.
void restoreDraft();
// Arms the draft-save timer unless it is armed already; every change of the draft comes here,
// which notes its time.
void armDraftTimer();
