#include "text/workspace.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/base/uitask.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/wording.h"
#include "text/check.h"
#include "text/clipboard.h"
#include "text/translate.h"

TextHooks& textHooks() {
  static TextHooks hooks;
  return hooks;
}

std::string windowLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the LF follows
    if (c == '\n') {
      out += "\r\n";
      continue;
    }
    out += c;
  }
  return out;
}

size_t shownCharacterCount(std::u16string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xDC00 && c <= 0xDFFF) continue;                                  // a pair's second half
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // its LF counts
    ++count;
  }
  return count;
}

bool blankText(std::string_view text) { return trimSpace(text).empty(); }

namespace {
// What this copy last read from or wrote to text-draft.json (none before it read it), and when it
// last changed its draft: another running copy's draft is never overwritten by one that did not
// change it, nor by an older change.
std::optional<TextDraft> draftSynced;
std::optional<int64_t> draftChangedAt;

bool sameDraft(const TextDraft& a, const TextDraft& b) {
  return a.Text == b.Text && a.Mode == b.Mode && a.Direction == b.Direction;
}
}  // namespace

void armDraftTimer() {
  draftChangedAt = unixNanosNow();  // every change comes here
  if (draftTimerArmed) return;
  setWindowTimer(timerDraftSave, draftSaveMs);
  draftTimerArmed = true;
}

namespace {
void cancelConversion() {
  if (textCancel) textCancel();
}
}  // namespace

void scheduleText() {
  if (restoringDraft) return;
  ++textGen;
  textBusy = false;
  invalidateCheck();
  armDraftTimer();  // the check's invalidation arms it too; arming twice does nothing
  cancelConversion();
  if (textMode == "translate") {
    textStatus = textStatusWaiting;
    setWindowTimer(timerTextDebounce, textDebounceMs);
  } else {
    killWindowTimer(timerTextDebounce);
    textHooks().setOutput("");
    textStatus = textStatusCheckMode;
  }
  repaintWindow();
}

void beginText() {
  const TextHooks& s = textHooks();
  killWindowTimer(timerTextDebounce);
  if (textMode != "translate") {
    startCheck();
    return;
  }
  std::string text = s.inputText();
  if (blankText(text)) {
    s.setOutput("");
    textStatus = textStatusBlank;
    repaintWindow();
    return;
  }
  auto source = std::make_shared<std::stop_source>();
  textCancel = [source] { source->request_stop(); };
  const long long gen = textGen;
  SmartSnapshot snap = smartSnapshot();
  const bool smart = snap.Smart;
  const Direction dir = textDirection;
  textStatus = textStatusConverting;
  textBusy = true;
  repaintWindow();
  runWork(
      [source, gen, smart, text = std::move(text), dir, o = std::move(snap.Options)]() mutable {
        Result<std::string> r =
            translateForText(source->get_token(), text, dir, smart, o.ProtectLinks, o.ProtectCaps, o.Rules);
        postUITask([gen, smart, r = std::move(r)] {
          if (textGen != gen) return;  // the input changed, or the program is closing
          const TextHooks& s = textHooks();
          textBusy = false;
          if (!r) {
            s.setOutput("");
            textStatus = friendlyServiceError(r.error());
          } else {
            s.setOutput(*r);
            textStatus = smart ? textStatusDoneSmart : textStatusDone;
          }
          repaintWindow();
        });
        source.reset();  // the context is released with the task's last copy
      },
      // It threw or never started: the conversion ends with the error's own wording.
      [gen](const Error& err) {
        postUITask([gen, err] {
          if (textGen != gen) return;
          textBusy = false;
          textHooks().setOutput("");
          textStatus = err.message();
          repaintWindow();
        });
      });
}

void stopText() {
  if (!textBusy) return;
  cancelConversion();
  ++textGen;
  textBusy = false;
  killWindowTimer(timerTextDebounce);
  textStatus = textStatusCancelled;
}

void chooseTextDirection(Direction dir) {
  if (dir == textDirection) return;
  textDirection = dir;
  scheduleText();
}

void pasteText() {
  Result<std::string> text = readClipboard();
  if (!text) {
    showError(text.error());
    return;
  }
  textHooks().setInput(*text);
  scheduleText();
}

void clearText() {
  textHooks().setInput("");
  textHooks().setOutput("");
  scheduleText();
}

void copyText() {
  if (Status st = writeClipboard(textHooks().outputText()); !st) showError(st.error());
}

TextDraft currentDraft(std::string at) {
  return TextDraft{textHooks().inputText(), textMode, textDirection, std::move(at)};
}

void saveDraft() {
  const TextHooks& h = textHooks();
  if (!h.inputText || (h.controlsExist && !h.controlsExist())) return;  // no input control yet
  const TextDraft d = currentDraft(rfc3339Local(std::time(nullptr)));
  if (draftSynced && sameDraft(*draftSynced, d)) return;  // unchanged here since read or written
  auto written = writeDraft(enhancedPath(draftFileName), d, draftChangedAt);
  if (!written) {
    textStatus = std::string(textStatusDraftFailed) + written.error().message();
    repaintWindow();
  } else if (*written) {
    draftSynced = d;
  }
}

void restoreDraft() {
  std::optional<TextDraft> d = readDraft(enhancedPath(draftFileName));
  if (d) {
    restoringDraft = true;
    textHooks().setInput(d->Text);
    restoringDraft = false;
    applyDraftChoices(*d, textMode, textDirection);
    textStatus = textStatusDraftRestored;
  }
  // What the workspace holds now is what this copy read: only a change of it is saved.
  if (textHooks().inputText) draftSynced = currentDraft("");
  draftChangedAt.reset();
}
