// The checks against the mock services, with a stand-in text page and UI queue.
#include "text/check.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "tests/fake_window.h"
#include "tests/mock_services.h"
#include "tests/raw_server_posix.h"
#include "text/page_state.h"
#include "text/stores.h"

namespace {

// Plays the text page: its two controls and the change handling the page runs on every input
// change (scheduleText in a check mode); the mode, status line and spelling token are the
// page's own state.
struct FakePage {
  std::string& mode = textMode;
  std::string& status = textStatus;
  std::string& token = enhancedSettings.SpellToken;
  std::string input, output;
  std::vector<std::string> undo;  // the input before each replacement
  size_t limit{500'000};
  int draftSaves{0}, draftArms{0};
  CheckClock::time_point clock{CheckClock::now()};
  FakeWindow window;
  std::vector<std::function<void()>>& background = window.background;

  void scheduleText() {
    invalidateCheck();
    output.clear();
    status = "Tekshirish tugmasini bosing. Matn tashqi xizmatga yuboriladi.";
  }
  void type(const std::string& text) {
    input = text;
    scheduleText();
  }
  FakePage() {
    mode = "spell";
    status.clear();
    token = "spell-secret";
    CheckHooks p;
    p.input = [this] { return input; };
    p.output = [this] { return output; };
    p.setOutput = [this](const std::string& s) { output = s; };
    p.replaceInput = [this](const std::string& s) {
      undo.push_back(input);
      input = s;
      scheduleText();
      return true;
    };
    p.scheduleText = [this] { scheduleText(); };
    p.saveDraft = [this] { ++draftSaves; };
    p.armDraftTimer = [this] { ++draftArms; };
    p.now = [this] { return clock; };
    checkHooks() = std::move(p);
  }
  ~FakePage() {
    checkHooks() = {};
    mode = "translate";
    status = textStatusStart;
    token.clear();
  }
  // Runs the background tasks (each a real request to the mock), then the UI tasks they posted.
  void settle() { window.settle(); }
};

struct Checks : ::testing::Test {
  MockTextServices mock;
  FakePage page;
  void SetUp() override {
    useMockTextEndpoints(mock);
    checkCache.clear();
    checkBlockedUntil.clear();
    checkBusy = checkReady = false;
    checkedText.clear();
    checkCancel = nullptr;
  }
  void TearDown() override {
    EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
    setEndpointOverrides({});
  }
  void check() {
    startCheck();
    page.settle();
  }
};

const std::string doneStatus = "Tekshiruv tugadi. Natijani ko‘rib, Qo‘llash tugmasini bosing.";
const std::string blockedStatus = "Tekshiruv vaqtincha band. Birozdan so‘ng qayta urinib ko‘ring.";

}  // namespace

TEST_F(Checks, CheckShowApplyAndUndo) {
  page.type("Men kitob o‘qidim");
  mock.reply("spell", {200, R"({"data":{"correctedText":"Men kitobni o‘qidim"}})"});
  startCheck();
  EXPECT_TRUE(checkBusy);
  EXPECT_EQ(page.status, "Matn tekshirilmoqda...");
  EXPECT_FALSE(checkToolbarLayout(0, 0, 1000, page.mode, false).check.enabled);  // a check runs
  page.settle();
  EXPECT_FALSE(checkBusy);
  EXPECT_TRUE(checkReady);
  EXPECT_EQ(page.output, "Men kitobni o‘qidim");
  EXPECT_EQ(page.status, doneStatus);
  EXPECT_TRUE(checkToolbarLayout(0, 0, 1000, page.mode, false).apply.enabled);

  applyCheck();
  EXPECT_EQ(page.input, "Men kitobni o‘qidim");
  ASSERT_EQ(page.undo.size(), 1u);
  EXPECT_EQ(page.undo[0], "Men kitob o‘qidim");  // one undo restores the text before
  EXPECT_EQ(page.status, "Tuzatishlar qo‘llandi. Ctrl+Z bilan qaytarish mumkin.");
  EXPECT_EQ(page.draftSaves, 1);
  EXPECT_FALSE(checkReady);  // the replacement was a change of the input
  EXPECT_TRUE(page.output.empty());
}

TEST_F(Checks, CacheByModeAndText) {
  page.type("matn");
  check();
  check();  // the same text and mode: from the cache, at once
  EXPECT_EQ(mock.count("spell"), 1u);
  EXPECT_EQ(page.status, "Tekshiruv natijasi tayyor.");
  EXPECT_TRUE(checkReady);
  EXPECT_EQ(checkedText, "matn");
  checkTabClick("grammar");
  check();
  EXPECT_EQ(mock.count("grammar"), 1u);
  EXPECT_EQ(checkCache.size(), 2u);
  for (int i = 0; checkCache.size() < checkCacheLimit; ++i) {
    page.type("matn " + std::to_string(i));
    check();
  }
  page.type("yigirma birinchi");
  check();  // the 21st result empties the cache before it is stored
  EXPECT_EQ(checkCache.size(), 1u);
  EXPECT_TRUE(checkCache.count(checkKey("grammar", "yigirma birinchi")));
}

TEST_F(Checks, StaleResultsAreDropped) {
  page.type("birinchi");
  startCheck();
  page.type("birinchi!");  // typing while the check runs
  page.settle();
  EXPECT_FALSE(checkBusy);
  EXPECT_FALSE(checkReady);
  EXPECT_TRUE(page.output.empty());
  EXPECT_EQ(page.status, "Tekshirish tugmasini bosing. Matn tashqi xizmatga yuboriladi.");
  // A request in flight is cancelled by the change.
  startCheck();
  stopCheck();
  EXPECT_EQ(page.status, "Tekshiruv bekor qilindi");
  page.settle();
  EXPECT_EQ(page.status, "Tekshiruv bekor qilindi");
  EXPECT_TRUE(page.output.empty());
}

TEST_F(Checks, RateLimitBlocksTheModeUntilTheDelay) {
  page.type("matn");
  check();  // a result for the cache
  page.type("boshqa matn");
  mock.reply("spell", {429, "{}", {{"Retry-After", "30"}}});
  check();
  EXPECT_EQ(page.status, "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.");
  EXPECT_TRUE(page.output.empty());
  EXPECT_FALSE(checkReady);
  EXPECT_EQ(checkBlockedUntil["spell"], page.clock + std::chrono::seconds(30));

  mock.reply("spell", {200, R"({"text":"tuzatildi"})"});
  page.clock += std::chrono::seconds(29);
  check();
  EXPECT_EQ(page.status, blockedStatus);
  EXPECT_EQ(mock.count("spell"), 2u);  // nothing sent while blocked
  page.type("matn");
  check();  // a cached result of the blocked mode is still shown
  EXPECT_EQ(page.status, "Tekshiruv natijasi tayyor.");
  checkTabClick("grammar");
  check();  // the other mode is not blocked
  EXPECT_EQ(page.status, doneStatus);
  checkTabClick("spell");
  page.type("boshqa matn");
  page.clock += std::chrono::seconds(1);
  check();  // the instant has passed: a failed check is not cached, so it is retried
  EXPECT_EQ(page.output, "tuzatildi");
  EXPECT_EQ(mock.count("spell"), 3u);

  page.type("yana");
  mock.reply("grammar", {429, "{}"});  // no Retry-After: 60 s
  checkTabClick("grammar");
  check();
  EXPECT_EQ(checkBlockedUntil["grammar"], page.clock + std::chrono::seconds(60));
}

// A service that closes the line without a reply cannot be reached: the offline sentence, not the
// library's English.
TEST_F(Checks, AnEmptyReplyIsAServiceThatCannotBeReached) {
  RawServer closing("");
  setEndpointOverrides({{"grammar.origin", closing.url()}, {"trusted_hosts", "127.0.0.1"}});
  checkTabClick("grammar");
  page.type("matn");
  check();
  EXPECT_EQ(page.status, "Amal bajarilmadi. Internet ulanishini tekshirib, qayta urinib ko‘ring.");
  EXPECT_FALSE(checkReady);
}

// Only a rate limit blocks the mode: a refusal whose words hold "429" is no limit.
TEST_F(Checks, AFailureThatSaysFourTwoNineIsNoLimit) {
  checkTabClick("grammar");
  page.type("uzun matn");
  mock.reply("grammar", {200, R"({"success":false,"message":"Matn 4290 belgidan uzun","error":"429"})"});
  check();
  EXPECT_EQ(page.status, "Xizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring.");
  EXPECT_FALSE(checkBlockedUntil.contains("grammar"));
  mock.reply("grammar", {200, R"({"success":true,"correctedText":"qisqa"})"});
  check();
  EXPECT_EQ(page.status, doneStatus);
  EXPECT_EQ(page.output, "qisqa");
}

// A check that cannot start (or throws) ends with its reason, and the button works again.
TEST_F(Checks, ACheckThatCannotRunEndsWithItsReason) {
  page.type("matn");
  page.window.noThreads = true;
  startCheck();
  page.settle();
  EXPECT_FALSE(checkBusy);
  EXPECT_EQ(page.status, "Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi.");
  EXPECT_TRUE(checkToolbarLayout(0, 0, 1000, page.mode, false).check.enabled);

  page.window.noThreads = false;
  check();
  EXPECT_EQ(page.status, doneStatus);
  EXPECT_EQ(mock.count("spell"), 1u);
}

// Whatever Retry-After asks, a mode is blocked for an hour at most (a far-future date once
// overflowed the clock).
TEST_F(Checks, ARateLimitBlocksAModeForAnHourAtMost) {
  struct Case {
    const char* retryAfter;
    std::chrono::seconds blocked;
  };
  const Case cases[] = {
      {"3599", std::chrono::seconds(3599)},
      {"3600", std::chrono::hours(1)},
      {"3601", std::chrono::hours(1)},
      {"999999999", std::chrono::hours(1)},
      {"Wed, 21 Oct 2099 07:28:00 GMT", std::chrono::hours(1)},
      {"Fri, 31 Dec 9999 23:59:59 GMT", std::chrono::hours(1)},
  };
  int n = 0;
  for (const auto& c : cases) {
    checkBlockedUntil.clear();
    page.type("matn " + std::to_string(n++));
    mock.reply("spell", {429, "{}", {{"Retry-After", c.retryAfter}}});
    check();
    EXPECT_EQ(checkBlockedUntil["spell"], page.clock + c.blocked) << c.retryAfter;
  }
}

// Each failure the user can meet, as the status line words it.
TEST_F(Checks, FailureWording) {
  struct Case {
    std::string mode;
    MockReply reply;
    std::string status;
  } cases[] = {
      {"spell", {401, "{}"}, "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring."},
      {"grammar", {403, "{}"}, "Tekshiruv vaqtincha mavjud emas. Keyinroq urinib ko‘ring."},
      {"spell", {500, "{}"}, "Xizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring."},
      {"grammar", {502, "bad gateway"}, "Xizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring."},
      // A reply that cannot be read: the service failed; the connection worked, so it is not blamed.
      {"spell", {200, "<html>"}, "Xizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring."},
      {"grammar", {200, "{"}, "Xizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring."},
      {"grammar", {429, "{}", {{"Retry-After", "Wed, 21 Oct 2099 07:28:00 GMT"}}},
       "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring."},
  };
  int n = 0;
  for (const auto& c : cases) {
    checkTabClick(c.mode);
    page.type("matn " + std::to_string(n++));
    mock.reply(c.mode, c.reply);
    check();
    EXPECT_EQ(page.status, c.status) << c.reply.Status;
    EXPECT_FALSE(checkReady);
    EXPECT_TRUE(page.output.empty());
  }
}

TEST_F(Checks, WhatStartsNothing) {
  page.token.clear();
  page.type("matn");
  startCheck();
  EXPECT_EQ(page.status, "Imlo tekshiruvi hozircha mavjud emas.");
  EXPECT_TRUE(page.background.empty());
  checkTabClick("grammar");  // needs no token
  check();
  EXPECT_EQ(mock.count("grammar"), 1u);

  page.type(" \r\n\t");
  std::string before = page.status;
  startCheck();
  EXPECT_EQ(page.status, before);
  EXPECT_TRUE(page.background.empty());
  EXPECT_FALSE(checkToolbarLayout(0, 0, 1000, page.mode, true).check.enabled);

  page.mode = "translate";
  page.input = "matn";
  startCheck();
  EXPECT_TRUE(page.background.empty());

  page.mode = "grammar";
  page.output = "natija";
  checkTabClick("grammar");  // the active tab: nothing changes, the output included
  EXPECT_EQ(page.output, "natija");
}

TEST_F(Checks, ApplyOnlyWhatWasCheckedAndNeverCutOrEmpty) {
  page.type("matn");
  check();
  page.input = "matn, tahrirlangan";  // edited since the check (without the change handling)
  applyCheck();
  EXPECT_TRUE(page.undo.empty());

  // The page could not take the whole result: nothing is applied silently.
  page.type("uzun matn");
  check();
  checkHooks() = {.input = [&] { return page.input; },
                  .output = [&] { return page.output; },
                  .replaceInput = [](const std::string&) { return false; }};
  applyCheck();
  EXPECT_EQ(page.input, "uzun matn");
  EXPECT_EQ(page.status, "Tuzatishlar qo‘llanmadi: natija kiritish maydoniga to‘liq sig‘madi.");

  // A blank output is no correction.
  checkReady = true;
  page.output = "  ";
  page.status.clear();
  applyCheck();
  EXPECT_EQ(page.input, "uzun matn");
  EXPECT_TRUE(page.status.empty());
}

// A grammar reply with nothing to correct is a result (its inputText), not a failed check; a
// reply that leaves no text is shown but never applied over the user's text.
TEST_F(Checks, GrammarWithNothingToCorrect) {
  checkTabClick("grammar");
  page.type("To‘g‘ri matn");
  mock.reply("grammar", {200, R"({"success":true,"hasErrors":false,"correctedText":"","inputText":"To‘g‘ri matn"})"});
  check();
  EXPECT_EQ(page.status, doneStatus);
  EXPECT_TRUE(checkReady);
  EXPECT_EQ(page.output, "To‘g‘ri matn");
  applyCheck();
  EXPECT_EQ(page.input, "To‘g‘ri matn");

  page.type("Boshqa matn");
  mock.reply("grammar", {200, R"({"success":true,"hasErrors":false,"correctedText":""})"});
  check();
  EXPECT_EQ(page.status, doneStatus);
  EXPECT_TRUE(page.output.empty());
  applyCheck();
  EXPECT_EQ(page.input, "Boshqa matn");
  EXPECT_EQ(page.undo.size(), 1u);  // only the first, whole application
}

TEST(CheckToolbar, Layout) {
  checkBusy = checkReady = false;
  auto t = checkToolbarLayout(100, 20, 1000, "translate", false);
  EXPECT_EQ(t.tabs[0].r, (Rect{100, 20, 248, 40}));
  EXPECT_EQ(t.tabs[1].r, (Rect{354, 20, 248, 40}));
  EXPECT_EQ(t.tabs[2].r, (Rect{608, 20, 248, 40}));
  EXPECT_TRUE(t.tabs[0].active);
  EXPECT_FALSE(t.buttons);
  t = checkToolbarLayout(100, 20, 1001, "grammar", false);  // (1001 - 254) / 3 = 249
  EXPECT_TRUE(t.tabs[2].active);
  EXPECT_EQ(t.tabs[2].label, "Grammatika");
  EXPECT_EQ(t.tabs[2].colour, rgb(124, 58, 237));
  EXPECT_TRUE(t.buttons);
  EXPECT_EQ(t.check.r, (Rect{100 + 747 + 24, 20, 114, 40}));
  EXPECT_EQ(t.apply.r, (Rect{100 + 747 + 144, 20, 110, 40}));
  EXPECT_TRUE(t.check.enabled);
  EXPECT_FALSE(t.apply.enabled);
}
