/*
 * Runs the text page's on-demand spell and grammar checks and applies the corrected text to the
 * input. startCheck answers from the cache or sends the input on a background task, and
 * finishCheck takes the result back on the UI thread. The shared globals tie the steps together:
 * checkGen stamps each request, checkBusy and checkReady decide which toolbar buttons are enabled,
 * and checkedText records which input the shown result belongs to. Every page action goes through
 * checkHooks, so any hook may be left unset.
 */
#include "text/check.h"

#include <algorithm>
#include <stop_token>

#include "core/base/uitask.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/wording.h"
#include "text/page_state.h"
#include "text/stores.h"

std::map<std::string, TextCheck> checkCache;
std::map<std::string, CheckClock::time_point> checkBlockedUntil;
// Raised by every start and every invalidation; a result whose stamp no longer matches is thrown
// away.
uint64_t checkGen = 0;
std::function<void()> checkCancel;
bool checkBusy = false;
bool checkReady = false;
// The input the current output was computed from; applyCheck refuses to apply once the live input
// differs.
std::string checkedText;

namespace {

// Calls f only when it is set; otherwise it yields a value-initialised result, such as an empty
// string for input or nothing for void hooks.
template <class F, class... A>
auto call(const F& f, A&&... a) {
  using R = decltype(f(std::forward<A>(a)...));
  if (!f) return R();
  return f(std::forward<A>(a)...);
}

// Uses the hook's clock when one is set, so tests can move time forward without waiting.
CheckClock::time_point checkNow() {
  const auto& clock = checkHooks().now;
  return clock ? clock() : CheckClock::now();
}

void status(const std::string& s) { textStatus = s; }

// On the UI thread: the outcome of the check started under gen.
void finishCheck(uint64_t gen, const std::string& mode, const std::string& key, const Result<std::string>& r) {
  // A stale result changes nothing, not even checkBusy; whoever raised checkGen has already
  // cleared it.
  if (gen != checkGen) return;
  checkBusy = false;
  if (!r) {
    status(friendlyServiceError(r.error()));
    if (r.error().is(ErrorKind::RateLimit))
      checkBlockedUntil[mode] = checkNow() + std::min(serviceRetryDelay(r.error()), checkBlockLimit);
    // A failure clears the output, and checkReady stays false as startCheck left it, so nothing
    // can be applied.
    call(checkHooks().setOutput, std::string());
  } else {
    // A full cache is emptied as a whole: with 20 entries stored, the 21st result is kept alone.
    if (checkCache.size() >= checkCacheLimit) checkCache.clear();
    checkCache[key] = TextCheck{*r};
    call(checkHooks().setOutput, *r);
    checkReady = true;
    status("Tekshiruv tugadi. Natijani ko‘rib, Qo‘llash tugmasini bosing.");
  }
  repaintWindow();
}

}  // namespace

CheckHooks& checkHooks() {
  static CheckHooks hooks;
  return hooks;
}

// The NUL keeps keys apart, so mode "ab" with text "c" never meets mode "a" with text "bc".
std::string checkKey(std::string_view mode, std::string_view text) {
  std::string key(mode);
  key += '\0';
  key += text;
  return key;
}

void startCheck() {
  const std::string mode = textMode;
  if (mode == "translate" || mode.empty() || checkBusy) return;
  std::string text = call(checkHooks().input);
  if (trimSpace(text).empty()) return;
  std::string token = enhancedSettings.SpellToken;
  // Only spelling needs the token; grammar is sent even when it is empty.
  if (mode == "spell" && token.empty()) {
    status("Imlo tekshiruvi hozircha mavjud emas.");
    repaintWindow();
    return;
  }
  call(checkHooks().stopConversion);
  // The generation is raised before the cache lookup, so even a cached answer supersedes older
  // results.
  uint64_t gen = ++checkGen;
  std::string key = checkKey(mode, text);
  // The cache is checked before the rate-limit block, so a blocked mode still shows results it
  // already has.
  if (auto hit = checkCache.find(key); hit != checkCache.end()) {
    call(checkHooks().setOutput, hit->second.Text);
    checkedText = text;
    checkReady = true;
    status("Tekshiruv natijasi tayyor.");
    repaintWindow();
    return;
  }
  if (auto until = checkBlockedUntil.find(mode); until != checkBlockedUntil.end() && checkNow() < until->second) {
    status("Tekshiruv vaqtincha band. Birozdan so‘ng qayta urinib ko‘ring.");
    repaintWindow();
    return;
  }
  std::stop_source source;
  // invalidateCheck calls this closure to request a stop on the running request's token.
  checkCancel = [source]() mutable { source.request_stop(); };
  checkBusy = true;
  checkReady = false;
  checkedText = text;
  status("Matn tekshirilmoqda...");
  repaintWindow();

  ServiceClient client = newServices(token);
  auto cancel = checkCancel;
  runWork(
      [client = std::move(client), mode, text, gen, key, source, cancel] {
        auto r = mode == "spell" ? client.Spell(source.get_token(), text) : client.Grammar(source.get_token(), text);
        // The result is handed to the UI thread, where finishCheck checks the generation before
        // touching any state.
        postUITask([gen, mode, key, r = std::move(r)] { finishCheck(gen, mode, key, r); });
        cancel();
      },
      // It threw or never started: the check ends with the error's own wording.
      [gen](const Error& err) {
        postUITask([gen, err] {
          if (gen != checkGen) return;
          checkBusy = false;
          status(err.message());
          call(checkHooks().setOutput, std::string());
          repaintWindow();
        });
      });
}

void applyCheck() {
  // Applies only a finished result, and only to the exact text that was checked.
  if (!checkReady || call(checkHooks().input) != checkedText) return;
  std::string corrected = call(checkHooks().output);
  // A blank result is no correction: it would only empty the user's text.
  if (trimSpace(corrected).empty()) return;
  // An unset replaceInput counts as a replacement that did not take the whole text.
  bool whole = checkHooks().replaceInput && checkHooks().replaceInput(corrected);
  if (whole)
    status("Tuzatishlar qo‘llandi. Ctrl+Z bilan qaytarish mumkin.");
  else
    status("Tuzatishlar qo‘llanmadi: natija kiritish maydoniga to‘liq sig‘madi.");
  call(checkHooks().saveDraft);
  repaintWindow();
}

void invalidateCheck() {
  // Raising the generation orphans any result still in flight, even one not yet posted.
  ++checkGen;
  if (checkCancel) checkCancel();
  checkBusy = false;
  checkReady = false;
  call(checkHooks().armDraftTimer);
}

void stopCheck() {
  bool running = checkBusy;
  invalidateCheck();
  // The status changes only when a check was actually running.
  if (running) status("Tekshiruv bekor qilindi");
}

void checkTabClick(const std::string& mode) {
  if (mode == textMode) return;
  textMode = mode;
  call(checkHooks().scheduleText);
  call(checkHooks().setOutput, std::string());
}

CheckToolbar checkToolbarLayout(int x, int y, int w, std::string_view mode, bool inputBlank) {
  struct Tab {
    std::string_view label, mode;
    Color colour;
  };
  static constexpr Tab tabs[3] = {
      {"O‘girish", "translate", rgb(13, 148, 136)},
      {"Imlo", "spell", rgb(37, 99, 235)},
      {"Grammatika", "grammar", rgb(124, 58, 237)},
  };
  CheckToolbar t;
  // 254 leaves room for both buttons. With w=1000, tw=248: the tabs start at x, x+254 and x+508,
  // and the buttons start at x+768 and x+888, ending at x+998.
  int tw = (w - 254) / 3;
  for (int i = 0; i < 3; ++i)
    t.tabs[i] = {Rect{x + (tw + 6) * i, y, tw, 40}, tabs[i].label, tabs[i].mode, tabs[i].colour, mode == tabs[i].mode};
  if (mode == "translate") return t;
  t.buttons = true;
  // Checking is disabled while a request runs or the input is blank, and applying needs a
  // finished, idle check.
  t.check = {Rect{x + 3 * tw + 24, y, 114, 40}, "Tekshirish", rgb(37, 99, 235), !checkBusy && !inputBlank};
  t.apply = {Rect{x + 3 * tw + 144, y, 110, 40}, "Qo‘llash", rgb(13, 148, 136), checkReady && !checkBusy};
  return t;
}

CheckToolbar currentCheckToolbar(int x, int y, int w) {
  return checkToolbarLayout(x, y, w, textMode, trimSpace(call(checkHooks().input)).empty());
}
