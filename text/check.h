#pragma once
// Spelling and grammar checks of the text page. In the modes "spell" and "grammar" nothing is
// sent until the user asks (startCheck): the input goes to the service on a background task,
// the corrected text comes back as a UI task and is shown in the output box, and applyCheck
// puts it into the input as one undoable replacement. Results are cached per mode and text
// (at most 20); a mode refused with HTTP 429 is blocked for the delay the service named, an hour
// at most.
// A result that arrives under another generation (the text or mode changed, the window
// closed) is dropped. All state here is the UI thread's.
//
// Applying never empties the input (a blank result is no correction) and never cuts it: the
// page's replacement reports whether the whole text went in, and the status says when not.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/base/geometry.h"
#include "paint/kit/colors.h"
#include "text/services.h"

struct TextCheck {
  std::string Text;  // the corrected text
};

using CheckClock = std::chrono::steady_clock;

extern std::map<std::string, TextCheck> checkCache;                   // key: mode, NUL, input
extern std::map<std::string, CheckClock::time_point> checkBlockedUntil;  // by mode
extern uint64_t checkGen;
extern std::function<void()> checkCancel;  // cancels the running request; empty at first
extern bool checkBusy;
extern bool checkReady;
extern std::string checkedText;

inline constexpr size_t checkCacheLimit = 20;
// The longest a 429 blocks a mode, whatever Retry-After says: a far-future date would overflow
// the clock, and 999999999 seconds would block the mode for good.
inline constexpr std::chrono::seconds checkBlockLimit = std::chrono::hours(1);

// What the checks need of the text page they are built on, whose workspace calls them: its
// controls, its conversion, draft and timers (the mode and status line are text/page_state.h,
// the spelling token enhancedSettings). Set at start-up, tests set their own. Unset members are
// skipped (texts: empty; replaceInput: false).
struct CheckHooks {
  std::function<std::string()> input;                // the input control's text
  std::function<std::string()> output;                // the output control's text
  std::function<void(const std::string&)> setOutput;  // setWindowString on the output
  // Selects the whole input and replaces it as one undoable edit; its change notification
  // runs scheduleText. False when the control did not take the whole text (it then keeps the
  // text it had).
  std::function<bool(const std::string&)> replaceInput;
  std::function<void()> stopConversion;  // textCancel and timerTextDebounce off
  std::function<void()> scheduleText;
  std::function<void()> saveDraft;
  std::function<void()> armDraftTimer;  // arms timerDraftSave unless draftTimerArmed
  std::function<CheckClock::time_point()> now;  // unset: the steady clock
};
CheckHooks& checkHooks();

// The key of a result: mode, one NUL, the text.
std::string checkKey(std::string_view mode, std::string_view text);

void startCheck();       // the "Tekshirish" button; beginText in a check mode
void applyCheck();       // the "Qo‘llash" button
void invalidateCheck();  // every input change and mode switch (scheduleText)
// stopWork's step for a running check: invalidates it and shows "Tekshiruv bekor qilindi"
// when one was running.
void stopCheck();
// A click on the tab of mode: switches textMode, runs scheduleText and empties the output;
// the active tab's own mode changes nothing.
void checkTabClick(const std::string& mode);

// The toolbar along the top of the text page, laid out for painting.
struct CheckTab {
  Rect r;
  std::string_view label, mode;
  Color colour{0};
  bool active{false};
};
struct CheckButton {
  Rect r;
  std::string_view label;
  Color colour{0};
  bool enabled{false};
};
struct CheckToolbar {
  CheckTab tabs[3];
  bool buttons{false};  // the two buttons are drawn (not in "translate")
  CheckButton check, apply;
};
CheckToolbar checkToolbarLayout(int x, int y, int w, std::string_view mode, bool inputBlank);
// The same for the page's current mode and input.
CheckToolbar currentCheckToolbar(int x, int y, int w);
