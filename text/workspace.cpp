#include "text/workspace.h"

#include <memory>
#include <utility>

#include "core/dialogs.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/base/uitask.h"
#include "core/base/utf.h"
#include "core/wording.h"
#include "text/clipboard.h"

TextSurface& textSurface() {
  static TextSurface surface;
  return surface;
}

Result<std::string> localTranslate(std::stop_token ctx, std::string_view text, std::string_view direction,
                                   bool smart, bool protectLinks, bool protectCaps,
                                   const std::vector<Exception>& rules) {
  if (!smart) {
    if (!textService) return fail("Tavrexa xizmati ulanmagan");
    return textService(ctx, text, direction, smart, protectLinks, protectCaps, rules);
  }
  if (ctx.stop_requested()) return fail(cancelledError());
  SmartOptions o{protectLinks, protectCaps, rules};
  std::string out = smartText(text, direction, o);
  if (ctx.stop_requested()) return fail(cancelledError());
  return out;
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

size_t codePointCount(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) decodeUTF8(text, i);
  return n;
}

bool blankText(std::string_view text) { return trimSpace(text).empty(); }

void armDraftTimer() {
  if (draftTimerArmed) return;
  textSurface().setTimer(timerDraftSave, draftSaveMs);
  draftTimerArmed = true;
}

namespace {
void cancelConversion() {
  if (textCancel) textCancel();
}
}  // namespace

void scheduleText() {
  if (restoringDraft) return;
  TextSurface& s = textSurface();
  ++textGen;
  textBusy = false;
  if (s.invalidateCheck) s.invalidateCheck();
  armDraftTimer();  // the check's invalidation arms it too; arming twice does nothing
  cancelConversion();
  if (textMode == "translate") {
    textStatus = textStatusWaiting;
    s.setTimer(timerTextDebounce, textDebounceMs);
  } else {
    s.killTimer(timerTextDebounce);
    s.setOutput("");
    textStatus = textStatusCheckMode;
  }
  s.repaint();
}

void beginText() {
  TextSurface& s = textSurface();
  s.killTimer(timerTextDebounce);
  if (textMode != "translate") {
    if (s.startCheck) s.startCheck();
    return;
  }
  std::string text = s.inputText();
  if (blankText(text)) {
    s.setOutput("");
    textStatus = textStatusBlank;
    s.repaint();
    return;
  }
  auto source = std::make_shared<std::stop_source>();
  textCancel = [source] { source->request_stop(); };
  const long long gen = textGen;
  const bool smart = proSettings.Smart;
  std::string dir = textDirection;
  std::vector<Exception> rules = proSettings.Rules;
  textStatus = textStatusConverting;
  textBusy = true;
  s.repaint();
  s.runBackground([source, gen, smart, links = proSettings.ProtectLinks, caps = proSettings.ProtectCaps,
                   translate = s.translate, text = std::move(text), dir = std::move(dir),
                   rules = std::move(rules)]() mutable {
    Result<std::string> r = translate(source->get_token(), text, dir, smart, links, caps, rules);
    postUITask([gen, smart, r = std::move(r)] {
      if (textGen != gen) return;  // the input changed, or the program is closing
      TextSurface& s = textSurface();
      textBusy = false;
      if (!r) {
        s.setOutput("");
        textStatus = friendlyServiceError(r.error());
      } else {
        s.setOutput(*r);
        textStatus = smart ? textStatusDoneSmart : textStatusDone;
      }
      s.repaint();
    });
    source.reset();  // the context is released with the task's last copy
  });
}

void stopText() {
  if (!textBusy) return;
  cancelConversion();
  ++textGen;
  textBusy = false;
  textSurface().killTimer(timerTextDebounce);
  textStatus = textStatusCancelled;
}

void chooseTextDirection(std::string_view code) {
  if (code == textDirection) return;
  textDirection = std::string(code);
  scheduleText();
}

void pasteText() {
  Result<std::string> text = readClipboard();
  if (!text) {
    showError(text.error());
    return;
  }
  textSurface().setInput(*text);
  scheduleText();
}

void clearText() {
  textSurface().setInput("");
  textSurface().setOutput("");
  scheduleText();
}

void copyText() {
  if (Status st = writeClipboard(textSurface().outputText()); !st) showError(st.error());
}

TextDraft currentDraft(std::string at) {
  return TextDraft{textSurface().inputText(), textMode, textDirection, std::move(at)};
}

void saveDraft() {
  if (!textSurface().inputText) return;  // no input control yet
  const TextDraft d = currentDraft(rfc3339Local(std::time(nullptr)));
  if (Status st = writeDraft(enhancedPath(draftFileName), d); !st) {
    textStatus = std::string(textStatusDraftFailed) + st.error().message();
    textSurface().repaint();
  }
}

void restoreDraft() {
  std::optional<TextDraft> d = readDraft(enhancedPath(draftFileName));
  if (!d) return;
  restoringDraft = true;
  textSurface().setInput(d->Text);
  restoringDraft = false;
  applyDraftChoices(*d, textMode, textDirection);
  textStatus = textStatusDraftRestored;
}
