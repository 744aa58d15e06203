#pragma once
// The clipboard and the two global hotkeys that convert its text in place.
//  - readClipboard: the clipboard's Unicode text, up to its first NUL; a block over 4 MiB is
//    refused. writeClipboard: text without NUL characters as Unicode text.
//  - globalTranslate: reads the clipboard, converts the text off the UI thread, and writes the
//    result back only when the clipboard's sequence number is still the one taken when it was
//    read; one conversion at a time, a hotkey pressed meanwhile is dropped.
//  - applyHotkeys: registers Ctrl+Alt+L and Ctrl+Alt+K; `Hotkeys` is true only while both are
//    registered, `HotkeysWanted` keeps the user's choice (the stored switch, which the settings
//    page shows). A copy registers them only while it holds the claim that running copies
//    share: a copy whose keys another running copy holds says nothing (the keys are not another
//    program's) and tries the claim again on a timer, so that it takes the keys when that copy
//    lets them go, if the stored switch is still on.
// The system's side (clipboard, sequence number, sound, hotkey registration) goes through
// `clipboardHooks()`; the conversion runs on a background task of core/base/window.h.
// UI thread only, but for the conversion itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/choices.h"
#include "core/base/error.h"

inline constexpr size_t clipboardMaxBytes = 4 * 1024 * 1024;

inline constexpr std::string_view clipboardBusyRead = "Clipboard band. Qayta urinib ko‘ring";
inline constexpr std::string_view clipboardNoText = "Clipboardda matn yo‘q";
inline constexpr std::string_view clipboardLockFailed = "Clipboard ochilmadi";
inline constexpr std::string_view clipboardTooLarge = "Clipboard matni juda katta";
inline constexpr std::string_view clipboardAllocFailed = "Clipboard xotirasi ajratilmadi";
inline constexpr std::string_view clipboardBlockLockFailed = "Clipboard xotirasi ochilmadi";
inline constexpr std::string_view clipboardBusyWrite = "Clipboard band";
inline constexpr std::string_view clipboardRefused = "Clipboardga yozilmadi";
inline constexpr std::string_view clipboardChanged = "Clipboard o‘zgargani uchun yangi matn ustiga yozilmadi.";
// A hotkey's conversion with the local engine off, when this build has no text service: what
// would work instead.
inline constexpr std::string_view clipboardServiceNotSetUp =
    "Matnni onlayn o‘girish xizmati dasturning ushbu versiyasida sozlanmagan. Sozlamalarning «Aqlli matn» "
    "bo‘limida «Aqlli lokal rejim» yoqilsa, matn kompyuterning o‘zida o‘giriladi.";
inline constexpr std::string_view hotkeysTaken = "Ctrl+Alt+L yoki Ctrl+Alt+K boshqa dastur tomonidan band";

// Hotkey registration: MOD_ALT | MOD_CONTROL | MOD_NOREPEAT, the virtual keys L and K.
inline constexpr unsigned hotkeyModifiers = 0x0001 | 0x0002 | 0x4000;
inline constexpr unsigned hotkeyKeyLatin = 'L';
inline constexpr unsigned hotkeyKeyCyrillic = 'K';

// --- The block of a clipboard's Unicode text ---
// The text of a locked block of blockBytes bytes: its UTF-16 units (blockBytes / 2 of them)
// up to the first NUL. A block over clipboardMaxBytes is refused with clipboardTooLarge.
Result<std::string> clipboardBlockText(const char16_t* units, size_t blockBytes);
// The units to put on the clipboard: text without NUL characters, then one NUL.
std::u16string clipboardBlockFor(std::string_view text);

// --- The system's side (clipboard_win.h on Windows; tests set their own) ---
// Set at start-up by core/wiring_win.cpp to systemClipboard(). Every member is called without
// a check (but claimKeys and releaseKeys: unset, every claim succeeds): all must be set before
// the clipboard or the hotkeys are used.
struct ClipboardHooks {
  std::function<Result<std::string>()> read;           // the clipboard's text
  std::function<Status(std::string_view text)> write;  // replaces the clipboard's content
  std::function<uint32_t()> sequenceNumber;            // changes with every clipboard change
  std::function<void()> beep;                          // the system's information sound
  std::function<bool(int id, unsigned modifiers, unsigned key)> registerHotkey;  // false: taken
  std::function<void(int id)> unregisterHotkey;
  // The claim on the keys that every running copy shares (a named mutex its holder owns, let go
  // with it when the copy ends): false while another copy holds it. Taking it again is no error.
  std::function<bool()> claimKeys;
  std::function<void()> releaseKeys;
};
ClipboardHooks& clipboardHooks();

Result<std::string> readClipboard();
Status writeClipboard(std::string_view text);

// --- Hotkeys and the conversion in place ---
inline bool clipboardBusy = false;  // a hotkey conversion runs
inline uint32_t clipboardSeq = 0;   // the sequence number when it read the clipboard

// How often a copy whose keys another copy holds tries the claim again (timerHotkeysClaim).
inline constexpr unsigned hotkeysClaimRetryMs = 1000;
// Unregisters both and lets the claim go, then, when on, takes the claim and registers both. While
// another copy holds the claim nothing is registered and nothing said, and timerHotkeysClaim
// runs; a failed registration (another program's keys) unregisters both again, lets the claim go
// and shows hotkeysTaken. `HotkeysWanted` becomes on whatever the outcome.
void applyHotkeys(bool on);
// timerHotkeysClaim: when the claim is this copy's now, the timer ends and, when professional.json
// still stores the switch on (the copy that let go may have been switched off), both are
// registered as applyHotkeys does; when it stores it off, the claim goes and `HotkeysWanted`
// follows the file. While the other copy holds the claim, nothing.
void retryHotkeysClaim();
// Unregisters both and lets the claim go, the stored choice untouched: the window is going away.
void dropHotkeys();
// The clipboard's text converted in direction.
void globalTranslate(Direction direction);
