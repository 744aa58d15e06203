#include "text/clipboard.h"

#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/shared/wording.h"
#include "core/base/uitask.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "text/translate.h"

ClipboardHooks& clipboardHooks() {
  static ClipboardHooks hooks;
  return hooks;
}

Result<std::string> clipboardBlockText(const char16_t* units, size_t blockBytes) {
  if (blockBytes > clipboardMaxBytes) return fail(std::string(clipboardTooLarge));
  const size_t n = blockBytes / 2;
  size_t len = 0;
  while (len < n && units[len] != u'\0') ++len;
  return fromUTF16(std::u16string_view(units, len));
}

std::u16string clipboardBlockFor(std::string_view text) {
  std::u16string units = toUTF16(text);
  std::erase(units, u'\0');
  units.push_back(u'\0');
  return units;
}

Result<std::string> readClipboard() { return clipboardHooks().read(); }

Status writeClipboard(std::string_view text) { return clipboardHooks().write(text); }

void dropHotkeys() {
  const ClipboardHooks& s = clipboardHooks();
  if (s.unregisterHotkey) {  // unset only while a window goes away before the wiring
    s.unregisterHotkey(hotkeyToLatin);
    s.unregisterHotkey(hotkeyToCyrillic);
  }
  if (s.releaseKeys) s.releaseKeys();
}

namespace {
// Both keys for this copy, which holds the claim; a refusal (another program's keys) lets both
// and the claim go again and is told.
void registerKeys() {
  const ClipboardHooks& s = clipboardHooks();
  const bool latin = s.registerHotkey(hotkeyToLatin, hotkeyModifiers, hotkeyKeyLatin);
  const bool cyrillic = s.registerHotkey(hotkeyToCyrillic, hotkeyModifiers, hotkeyKeyCyrillic);
  if (latin && cyrillic) {
    proSettings.Hotkeys = true;
    return;
  }
  dropHotkeys();
  showError(Error{std::string(hotkeysTaken)});
}

bool holdsKeysClaim() {
  const ClipboardHooks& s = clipboardHooks();
  return !s.claimKeys || s.claimKeys();
}
}  // namespace

void applyHotkeys(bool on) {
  dropHotkeys();
  killWindowTimer(timerHotkeysClaim);
  proSettings.Hotkeys = false;
  proSettings.HotkeysWanted = on;
  if (!on) return;
  // Another running copy has them: the stored choice stays, and this copy takes them when that
  // copy lets them go (a copy that ends lets its claim go with it).
  if (!holdsKeysClaim()) {
    setWindowTimer(timerHotkeysClaim, hotkeysClaimRetryMs);
    return;
  }
  registerKeys();
}

void retryHotkeysClaim() {
  if (proSettings.Hotkeys || !proSettings.HotkeysWanted) {
    killWindowTimer(timerHotkeysClaim);
    return;
  }
  if (!holdsKeysClaim()) return;
  killWindowTimer(timerHotkeysClaim);
  // A copy switched off stores that before it lets the claim go.
  const std::optional<ProSettings> stored = readProFile(proPath());
  if (stored && !stored->Hotkeys) {
    dropHotkeys();
    proSettings.HotkeysWanted = false;
  } else {
    registerKeys();
  }
  repaintWindow();
}

void globalTranslate(Direction direction) {
  if (clipboardBusy) return;
  const ClipboardHooks& s = clipboardHooks();
  Result<std::string> text = readClipboard();
  if (!text) {
    showError(text.error());
    return;
  }
  clipboardSeq = s.sequenceNumber();
  clipboardBusy = true;
  runWork([text = std::move(*text), dir = direction, snap = smartSnapshot()] {
    const SmartOptions& o = snap.Options;
    Result<std::string> r =
        translateForText(std::stop_token{}, text, dir, snap.Smart, o.ProtectLinks, o.ProtectCaps, o.Rules);
    postUITask([r = std::move(r)] {
      const ClipboardHooks& s = clipboardHooks();
      clipboardBusy = false;
      if (!r) {
        // Only the online service can be missing: the local engine never is.
        showError(failureCause(r.error()) == ErrorKind::NotConfigured ? Error{std::string(clipboardServiceNotSetUp)}
                                                                       : r.error());
        return;
      }
      if (s.sequenceNumber() != clipboardSeq) {
        messageBox(dialogCaption, clipboardChanged, mbIconInformation | mbTopmost);
        return;
      }
      if (Status st = writeClipboard(*r); !st) {
        showError(st.error());
        return;
      }
      s.beep();
    });
  },
  // It threw or never started: the hotkeys work again, and the user is told.
  [](const Error& err) {
    postUITask([err] {
      clipboardBusy = false;
      showError(err);
    });
  });
}
