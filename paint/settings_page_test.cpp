/*
 * Tests the settings page's layout math, paging, duplicate-spelling checks and the actions behind
 * its buttons, driving them through shared globals such as settingsTab, settingsScroll,
 * currentPage and proSettings. Layout tests pass fixed body sizes and compare exact rectangles.
 * Action tests run inside a WorkspaceTest with a dialog seam that records every message box and
 * prompt and hands back queued answers. Saved output is read back from proPath() and decoded to
 * show what reached disk. Several tests change globals or hooks and restore them at the end, so a
 * test that stops early can leave that state for the next one.
 */
#include "paint/settings_page.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <functional>
#include <system_error>

#include "core/base/fs.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/results.h"
#include "core/wininteg.h"
#include "editor/model.h"
#include "pdf/inputs.h"
#include "tests/fake_window.h"
#include "text/filejob.h"
#include "text/workspace_test_env.h"

namespace {

// --- Geometry and paging ---

TEST(SettingsPageLayout, TabStripAndBody) {
  // w = 1098: tabs (1098 − 24) / 5 = 214 wide at a pitch of 220.
  for (int i = 0; i < 5; ++i) {
    // Each tab is 214 wide and sits 220 after the previous one. Its underline is inset 16 on both
    // sides (300 + 16 = 316, 214 − 32 = 182), starts 41 below the tab top and is 3 high.
    EXPECT_EQ(settingsTabRect(i, 300, 40, 1098), (Rect{300 + 220 * i, 40, 214, 44})) << i;
    EXPECT_EQ(settingsTabLine(i, 300, 40, 1098), (Rect{316 + 220 * i, 81, 182, 3})) << i;
  }
  // The pitch is the tab width plus 6, as 214 + 6 = 220 above, so a 1-wide tab 4 starts at 4 × 7 =
  // 28.
  EXPECT_EQ(settingsTabRect(4, 0, 0, 30), (Rect{4 * 7, 0, 1, 44}));  // (30 − 24) / 5 = 1
  // The body starts 54 below the top of the tab strip and loses those 54 from its height: 40 + 54
  // = 94 and 828 − 54 = 774.
  EXPECT_EQ(settingsBodyRect(300, 40, 1098, 828), (Rect{300, 94, 1098, 774}));
  // A scrolled general tab must not carry its offset into another tab: selecting tab 3 sets the
  // scroll back to 0.
  settingsScroll = 90;
  selectSettingsTab(3);
  EXPECT_EQ(settingsTab, 3);
  EXPECT_EQ(settingsScroll, 0);
  // Puts the general tab back, because settingsTab is shared with the tests that follow.
  selectSettingsTab(0);
}

TEST(SettingsPageLayout, RowsPerPageAndPaging) {
  struct Rows {
    int h, rules, history;
  };
  // Rule rows follow (h − 284) / 48 and history rows (h − 120) / 76, each at least 1. For example,
  // h = 380 gives 96 / 48 = 2 rules and 260 / 76 = 3 history rows, while h = 331 gives 47 / 48 =
  // 0, which is raised to 1.
  for (const Rows& c : {Rows{100, 1, 1}, Rows{284, 1, 2}, Rows{331, 1, 2}, Rows{332, 1, 2}, Rows{380, 2, 3},
                        Rows{774, 10, 8}, Rows{195, 1, 1}, Rows{196, 1, 1}, Rows{272, 1, 2}}) {
    EXPECT_EQ(ruleRowsPerPage(c.h), c.rules) << c.h;
    EXPECT_EQ(historyRowsPerPage(c.h), c.history) << c.h;
  }
  struct Paging {
    size_t count;
    int rows, page;
    int last, shown;
  };
  // last is the index of the final page, 0 for an empty list, and the requested page is clamped
  // into 0..last. Seven items at 3 a page give pages 0 to 2, so page 9 shows as 2, and 3 items
  // fill page 0 alone.
  for (const Paging& c : {Paging{0, 3, 0, 0, 0}, Paging{1, 3, 0, 0, 0}, Paging{3, 3, 1, 0, 0},
                          Paging{4, 3, 1, 1, 1}, Paging{7, 3, 9, 2, 2}, Paging{6, 1, 5, 5, 5},
                          Paging{0, 1, 2, 0, 0}}) {
    const ListPage p = listPage(c.count, c.rows, c.page);
    EXPECT_EQ(p.last, c.last) << c.count << "/" << c.rows;
    EXPECT_EQ(p.page, c.shown) << c.count << "/" << c.rows;
  }
  // previousPage stops at 0, and nextPage stops at the last page it is given.
  int page = 0;
  previousPage(page);
  EXPECT_EQ(page, 0);
  nextPage(page, 1);
  nextPage(page, 1);
  EXPECT_EQ(page, 1) << "stops at the last page of the paint that registered it";
  previousPage(page);
  EXPECT_EQ(page, 0);
}

TEST(SettingsPageLayout, SmartTab) {
  // Body 1000 × 600: d = 492, rows (600 − 284) / 48 = 6.
  const SmartTabLayout l = smartTabLayout(10, 100, 1000, 600, 8, 1);
  // The switches and the add button form two columns, each (1000 − 16) / 2 = 492 wide with a 16
  // gap, so the right column starts at 10 + 492 + 16 = 518. The second pair sits 72 below the
  // first.
  EXPECT_EQ(l.title, (Rect{10, 100, 1000, 30}));
  EXPECT_EQ(l.smart, (Rect{10, 140, 492, 62}));
  EXPECT_EQ(l.links, (Rect{518, 140, 492, 62}));
  EXPECT_EQ(l.caps, (Rect{10, 212, 492, 62}));
  EXPECT_EQ(l.add, (Rect{518, 212, 492, 62}));
  EXPECT_EQ(l.hint, (Rect{10, 286, 1000, 45}));
  EXPECT_EQ(l.page.rows, 6);
  EXPECT_EQ(l.page.last, 1);
  ASSERT_EQ(l.rows.size(), 2u);  // rules 6 and 7 on the second page
  EXPECT_EQ(l.rows[0].index, 6u);
  EXPECT_EQ(l.rows[1].index, 7u);
  // Rows start 241 below the body top at a pitch of 48, so row 1 of the page sits at 100 + 241 +
  // 48 = 389 in a 42-high card. The text is inset 12, the buttons sit 4 below the card top, and
  // the remove button ends 8 inside the card's right edge.
  EXPECT_EQ(l.rows[1].card, (Rect{10, 100 + 48 + 241, 1000, 42}));
  EXPECT_EQ(l.rows[1].text, (Rect{22, 389, 780, 42}));
  EXPECT_EQ(l.rows[1].edit, (Rect{808, 393, 105, 34}));
  EXPECT_EQ(l.rows[1].remove, (Rect{921, 393, 81, 34}));
  // The pager row sits 36 above the body bottom (100 + 600 − 36 = 664). Its label starts 16 right
  // of the previous button, and the next button is flush with the right edge.
  EXPECT_EQ(l.prev, (Rect{10, 664, 100, 34}));
  EXPECT_EQ(l.pager, (Rect{126, 664, 240, 34}));
  EXPECT_EQ(l.next, (Rect{910, 664, 100, 34}));

  // Too low for a whole row: one rule a page.
  const SmartTabLayout low = smartTabLayout(0, 0, 800, 300, 3, 2);
  // The row count is (300 − 284) / 48 = 0, raised to 1, so page 2 of 3 rules shows rule 2 alone.
  EXPECT_EQ(low.page.rows, 1);
  ASSERT_EQ(low.rows.size(), 1u);
  EXPECT_EQ(low.rows[0].index, 2u);
  // Deleting the only rule of the last page: the next paint shows the page before.
  EXPECT_EQ(smartTabLayout(0, 0, 1000, 600, 6, 1).page.page, 0);
  // No rules give no rows, so nothing indexes into an empty list.
  EXPECT_TRUE(smartTabLayout(0, 0, 1000, 600, 0, 0).rows.empty());

  // The pager counts pages from 1 and adds the rule total; an empty list still reads 1 / 1.
  EXPECT_EQ(rulePagerText(listPage(0, 6, 0), 0), "1 / 1 • 0 qoida");
  EXPECT_EQ(rulePagerText(listPage(8, 6, 1), 8), "2 / 2 • 8 qoida");
  // Latin and Cyrillic are joined by a two-way arrow, with the category after a dot.
  EXPECT_EQ(ruleRowText({"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"}),
            "O‘zbekiston  ↔  Ўзбекистон   ·  Tashkilot / joy");
  // The separator is written even for an empty category, so the row ends with it.
  EXPECT_EQ(ruleRowText({"AI", "СИ", ""}), "AI  ↔  СИ   ·  ");
}

TEST(SettingsPageLayout, HistoryTab) {
  // Body 1000 × 500: rows (500 − 120) / 76 = 5.
  const HistoryTabLayout l = historyTabLayout(10, 100, 1000, 500, 7, 1);
  EXPECT_EQ(l.title, (Rect{10, 100, 1000, 32}));
  EXPECT_EQ(l.note, (Rect{10, 135, 1000, 26}));
  EXPECT_EQ(l.empty, (Rect{10, 190, 1000, 40}));
  // At (500 − 120) / 76 = 5 rows a page, 7 entries leave entries 5 and 6 on page 1.
  ASSERT_EQ(l.rows.size(), 2u);
  const HistoryRow& r = l.rows[1];
  EXPECT_EQ(r.index, 6u);
  // Rows start 73 below the body top at a pitch of 76, in 68-high cards: 100 + 73 + 76 = 249 for
  // the second row.
  EXPECT_EQ(r.card, (Rect{10, 100 + 76 + 73, 1000, 68}));
  EXPECT_EQ(r.title, (Rect{22, 252, 640, 27}));
  EXPECT_EQ(r.path, (Rect{22, 281, 640, 24}));
  // The three buttons sit 16 below the card top and 8 apart, and the last ends 10 inside the
  // card's right edge (902 + 98 = 1000).
  EXPECT_EQ(r.reopen, (Rect{668, 265, 107, 36}));
  EXPECT_EQ(r.folder, (Rect{783, 265, 111, 36}));
  EXPECT_EQ(r.remove, (Rect{902, 265, 98, 36}));
  // The pager row is again 36 above the body bottom, but the history label is 100 wide and starts
  // 20 right of the previous button.
  EXPECT_EQ(l.prev, (Rect{10, 564, 100, 34}));
  EXPECT_EQ(l.pager, (Rect{130, 564, 100, 34}));
  EXPECT_EQ(l.next, (Rect{910, 564, 100, 34}));
  // The history pager shows pages only, with no entry count.
  EXPECT_EQ(historyPagerText(l.page), "2 / 2");
  EXPECT_EQ(historyPagerText(listPage(0, 5, 0)), "1 / 1");
  // The title takes the file name after the last backslash, then the action, then the time.
  EXPECT_EQ(historyRowTitle({"C:\\Hujjatlar\\hisobot.docx", "Ochilgan", "2025-01-31 09:05"}),
            "hisobot.docx · Ochilgan · 2025-01-31 09:05");
}

TEST(SettingsPageLayout, AppearanceAndUpdateTabs) {
  const AppearanceTabLayout a = appearanceTabLayout(10, 100, 1000);
  EXPECT_EQ(a.themeLabel, (Rect{10, 100, 1000, 28}));
  // There are four theme chips, 242 wide at a pitch of 252.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.chips[size_t(i)], (Rect{10 + i * 252, 140, 242, 52})) << i;
  EXPECT_EQ(a.hotkeysLabel, (Rect{10, 211, 1000, 28}));
  EXPECT_EQ(a.hotkeys, (Rect{10, 250, 1000, 44}));
  EXPECT_EQ(a.hotkeysNote, (Rect{10, 301, 1000, 28}));
  EXPECT_EQ(a.explorerLabel, (Rect{10, 354, 1000, 28}));
  EXPECT_EQ(a.explorer, (Rect{10, 392, 1000, 44}));
  EXPECT_EQ(a.explorerNote, (Rect{10, 446, 1000, 60}));

  const UpdateTabLayout u = updateTabLayout(10, 100, 1000, 500);
  // The card fills the body and the content is inset 20 on each side, so it is 1000 − 40 = 960
  // wide. The check and install buttons split that width with a 16 gap: (960 − 16) / 2 = 472.
  EXPECT_EQ(u.card, (Rect{10, 100, 1000, 500}));
  EXPECT_EQ(u.title, (Rect{30, 120, 960, 54}));
  EXPECT_EQ(u.autoUpdate, (Rect{30, 196, 960, 64}));
  EXPECT_EQ(u.addressLabel, (Rect{30, 284, 960, 28}));
  EXPECT_EQ(u.address, (Rect{30, 318, 960, 46}));
  EXPECT_EQ(u.check, (Rect{30, 380, 472, 46}));
  EXPECT_EQ(u.install, (Rect{518, 380, 472, 46}));
  EXPECT_EQ(u.status, (Rect{30, 450, 960, 120}));
  // A shorter body still leaves the status box 60 high.
  EXPECT_EQ(updateTabLayout(0, 0, 1000, 400).status.H, 60);
  EXPECT_EQ(updateAddressLine(" https://u.example/Dokvela.exe "), "https://u.example/Dokvela.exe");
  EXPECT_EQ(updateAddressLine(" "), "Sozlanmagan") << "a build without an address says so";

  struct Buttons {
    bool available, address, busy;
    const char* path;
    UpdateButtons on;
  };
  // check needs an available self-update, an address and no running job. install also needs a
  // non-empty file path, so the row with an empty path turns on check alone.
  for (const Buttons& c : {Buttons{false, true, false, "C:\\u.exe", {}}, Buttons{true, true, false, "", {true, false}},
                           Buttons{true, true, false, "C:\\u.exe", {true, true}},
                           Buttons{true, true, true, "C:\\u.exe", {}}, Buttons{true, false, false, "C:\\u.exe", {}}}) {
    EXPECT_EQ(updateButtons(c.available, c.address, c.busy, c.path), c.on) << c.available << c.address << c.busy << c.path;
  }
  // Self-update is not there yet: both buttons are drawn disabled.
  settingsPageHooks() = {};
  EXPECT_FALSE(updateAvailable());
  EXPECT_EQ(currentUpdateButtons(), UpdateButtons{});
  // With self-update there, a build without an address offers no check either.
  settingsPageHooks().checkUpdate = [](bool) {};
  settingsPageHooks().downloadUpdate = [] {};
  // The shared URL is kept here and put back at the end, so later tests see it unchanged.
  const std::string address = proSettings.UpdateURL;
  proSettings.UpdateURL = " ";
  EXPECT_FALSE(updateAddressSet());
  EXPECT_EQ(currentUpdateButtons(), UpdateButtons{});
  proSettings.UpdateURL = "https://u.example/Dokvela.exe";
  EXPECT_TRUE(updateAddressSet());
  // With an address set, only the check button turns on.
  EXPECT_EQ(currentUpdateButtons(), (UpdateButtons{true, false}));
  proSettings.UpdateURL = address;
  // The hooks are cleared again, so no later test reaches these empty functions.
  settingsPageHooks() = {};
}

// --- Wheel ---

TEST(SettingsPageWheel, ScrollsTheGeneralTabOnly) {
  // FakeWindow counts repaints, which the test checks after the loop.
  FakeWindow window;
  currentPage = Page::Settings;
  settingsTab = 0;
  settingsScroll = 0;
  // Scrolling is clamped to 0..150 here.
  settingsScrollMax = 150;
  struct Step {
    int delta, scroll;
  };
  // Each whole notch of 120 moves 48 pixels, downward for a negative delta: −240 goes from 48 to
  // 144, the next −120 would reach 192 and stops at 150, and 360 from 102 stops at 0. A half notch
  // leaves the scroll where it was, and the general tab reports the wheel as taken even when the
  // scroll is clamped.
  for (const Step& s : {Step{-120, 48}, Step{-60, 48}, Step{-240, 144}, Step{-120, 150}, Step{60, 150},
                        Step{120, 102}, Step{360, 0}, Step{120, 0}}) {
    EXPECT_TRUE(settingsWheel(s.delta));
    EXPECT_EQ(settingsScroll, s.scroll) << s.delta;
  }
  EXPECT_GT(window.repaints, 0);
  // On other tabs and other pages, settingsWheel returns false and leaves the scroll untouched.
  settingsTab = 2;
  EXPECT_FALSE(settingsWheel(-120));
  settingsTab = 0;
  currentPage = Page::Help;
  EXPECT_FALSE(settingsWheel(-120));
  EXPECT_EQ(settingsScroll, 0);
  currentPage = Page::Home;
}

// --- The duplicate test ---

TEST(SettingsRules, DuplicateSpellings) {
  struct Case {
    const char* a;
    const char* b;
    bool latin, cyrillic;
  };
  // Latin spellings match after case folding, with apostrophe look-alikes treated as one letter.
  // Cyrillic spellings fold case only, so they differ wherever two look-alike apostrophes differ.
  // Neither accepts a prefix, folding maps letter to letter, and two empty strings match.
  for (const Case& c : {
           Case{"O‘zbekiston", "O'zbekiston", true, false},  // apostrophe look-alikes: Latin only
           Case{"Oʻzbekiston", "o’ZBEKISTON", true, false},
           Case{"G`ayrat", "gʼayrat", true, false},
           Case{"Toshkent", "TOSHKENT", true, true},
           Case{"Ўзбекистон", "ЎЗБЕКИСТОН", true, true},
           Case{"Ғайрат", "ғайрат", true, true},
           Case{"Tosh", "Toshkent", false, false},
           Case{"Toshkent", "Tosh", false, false},
           Case{"ǅemal", "ǆemal", true, true},    // a title-case letter folds
           Case{"Σaid", "ςaid", true, true},      // both sigmas fold to σ
           Case{"Straße", "STRASSE", false, false},  // simple folding: ß stays one letter
           Case{"", "", true, true},
       }) {
    EXPECT_EQ(sameLatinSpelling(c.a, c.b), c.latin) << c.a << " / " << c.b;
    EXPECT_EQ(sameCyrillicSpelling(c.a, c.b), c.cyrillic) << c.a << " / " << c.b;
  }
}

TEST(SettingsRules, CheckAgainstTheOtherRules) {
  // In the default list, index 4 holds O‘zbekiston / Ўзбекистон, which the editing cases below
  // rely on.
  const std::vector<Exception> rules = defaultRules();
  struct Case {
    int editing;
    Exception rule;
    RuleCheck want;
  };
  // editing −1 checks a new rule against every rule. An index skips that one rule, so saving rule
  // 4 unchanged or with a new category is Ok, while rule 3 taking rule 4's spelling is a
  // Duplicate. An empty spelling on either side is Missing.
  for (const Case& c : std::vector<Case>{
           {-1, {"Toshkent", "Тошкент", "Tashkilot / joy"}, RuleCheck::Ok},
           {-1, {"o'zbekiston", "Янги", ""}, RuleCheck::Duplicate},    // Latin after ‘ and case
           {-1, {"Yangi", "ўзбекистон", ""}, RuleCheck::Duplicate},   // Cyrillic by case
           {-1, {"", "Тошкент", ""}, RuleCheck::Missing},
           {-1, {"Toshkent", "", ""}, RuleCheck::Missing},
           {4, {"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"}, RuleCheck::Ok},  // saved unchanged
           {4, {"o‘zbekiston", "Ўзбекистон", "Istisno"}, RuleCheck::Ok},
           {3, {"O‘zbekiston", "Баҳривон", ""}, RuleCheck::Duplicate},  // another rule's spelling
       }) {
    EXPECT_EQ(checkRule(rules, c.editing, c.rule), c.want) << c.rule.Latin << " / " << c.rule.Cyrillic;
  }
}

// --- Editing through the dialog seam ---

class SettingsRuleEdit : public WorkspaceTest {
 protected:
  // Every prompt the code opened, in order.
  std::vector<PromptRequest> asked;
  std::vector<PromptResult> answers;  // in order; an empty list cancels
  // Every message box shown, yes/no questions included.
  std::vector<MessageBoxRequest> boxes;
  int yes = 1;  // confirm answers Yes while set
  // The seam is built in SetUp and dropped in TearDown before the workspace goes, so its lambdas
  // never outlive this fixture.
  std::optional<ScopedDialogSeam> seam;

  void SetUp() override {
    WorkspaceTest::SetUp();
    DialogSeam s;
    // Only a yes/no question can be answered Yes, and only while yes is set; every other box gets
    // a different answer.
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return r.flags == mbYesNoQuestion && yes ? answerYes : 7;
    };
    s.dictionary = [this](const PromptRequest& r) {
      asked.push_back(r);
      if (answers.empty()) return PromptResult{};
      // Each prompt takes the front answer, so a test queues answers in the order the prompts
      // come.
      PromptResult a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    seam.emplace(s);
  }
  void TearDown() override {
    seam.reset();
    WorkspaceTest::TearDown();
  }
  // Returns the settings file as the last save left it, or "<missing>" if nothing was written; the
  // refusal test relies on that.
  std::string savedRules() { return read(proPath()); }
};

TEST_F(SettingsRuleEdit, NewRuleIsTrimmedAppendedSavedAndReconverts) {
  // Whitespace around each value, tabs included, is trimmed before the rule is stored.
  answers = {{{"  Toshkent ", "\tТошкент  ", " Tashkilot / joy "}, true}};
  const long long gen = textGen;
  editRule(-1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Istisno lug‘ati");
  // A new rule's prompt starts with both spellings empty and a default category.
  EXPECT_EQ(asked[0].values, (std::vector<std::string>{"", "", "Ism-familiya"}));
  // Seven default rules plus the new one.
  ASSERT_EQ(proSettings.Rules.size(), 8u);
  const Exception& r = proSettings.Rules.back();
  EXPECT_EQ(r.Latin, "Toshkent");
  EXPECT_EQ(r.Cyrillic, "Тошкент");
  EXPECT_EQ(r.Category, "Tashkilot / joy");
  EXPECT_NE(savedRules().find("\"latin\": \"Toshkent\""), std::string::npos);
  EXPECT_GT(textGen, gen) << "the text page is converted again";
  EXPECT_TRUE(boxes.empty());

  // The live conversion that follows uses the new rule at once.
  input = "TATU";
  answers = {{{"TATU", "ТАТУ", "Qisqartma"}, true}};
  editRule(-1);
  beginText();
  settle();
  EXPECT_EQ(output, "ТАТУ") << "a dictionary rule wins over the abbreviation protection";
}

// A change that cannot be written says so where it was made, with the reason.
TEST_F(SettingsRuleEdit, AChangeThatCannotBeSavedSaysSo) {
  addHistory("/hujjatlar/a.docx", "Ochilgan");
  // ownTempName gives the temporary file that a save writes first. A directory of that name makes
  // every save below fail with EISDIR.
  const std::string blocker = ownTempName(proPath());
  std::filesystem::create_directory(toPath(blocker));  // the temporary file cannot be written
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string_view first;
  };
  const Case cases[] = {
      {"a new rule", [this] {
         answers = {{{"Qorvontepa", "Қорвонтепа", "Tashkilot / joy"}, true}};
         editRule(-1);
       }, dictionaryNotSavedText},
      {"a rule deleted", [] { deleteDrawnRule(0, proSettings.Rules[0]); }, dictionaryNotSavedText},
      {"an engine switch", toggleProtectCaps, settingsNotSavedText},
      {"the theme", [] { chooseTheme("Dark"); }, settingsNotSavedText},
      {"a history entry deleted", [] { deleteDrawnHistory(0, proSettings.History[0]); }, historyNotSavedText},
  };
  for (const Case& c : cases) {
    boxes.clear();
    c.change();
    std::erase_if(boxes, [](const MessageBoxRequest& b) { return b.flags == mbYesNoQuestion; });  // the question
    // Each change ends in one error box, and its prefix names what could not be kept: the
    // dictionary, the settings or the history.
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    // The box names the settings file, not its temporary one.
    EXPECT_EQ(boxes[0].text, std::string(c.first) + "faylni yozib bo‘lmadi: " + proPath() + ": " + std::strerror(EISDIR))
        << c.what;
  }
  boxes.clear();
  EXPECT_EQ(proSettings.Theme, "Dark") << "the change stays on screen";
  std::filesystem::remove(toPath(blocker));
  // With the blocker gone, the next save writes everything still held in memory.
  toggleAutoUpdate();
  EXPECT_TRUE(boxes.empty());
  const ProSettings saved = decodePro(savedRules());
  EXPECT_EQ(saved.Theme, "Dark") << "and goes with the next save";
  EXPECT_TRUE(saved.History.empty());
  // One rule was added and one deleted, leaving 7 + 1 − 1 = 7, and the only history entry is gone.
  EXPECT_EQ(saved.Rules.size(), 7u);
}

TEST_F(SettingsRuleEdit, RefusalsChangeNothing) {
  struct Case {
    std::vector<std::string> values;
    const char* box;
  };
  // The cases are two duplicates, one by apostrophe and one by case, and two missing spellings,
  // one of them only spaces.
  for (const Case& c : std::vector<Case>{
           {{"o'zbekiston", "Янги", ""}, "Bu yozilish lug‘atda mavjud"},
           {{"Yangi", "ўЗБЕКИСТОН", ""}, "Bu yozilish lug‘atda mavjud"},
           {{"Toshkent", "   ", "Istisno"}, "Ikkala yozilishni ham kiriting"},
           {{"", "Тошкент", "Istisno"}, "Ikkala yozilishni ham kiriting"},
       }) {
    boxes.clear();
    answers = {{c.values, true}};
    editRule(-1);
    ASSERT_EQ(boxes.size(), 1u) << c.values[0];
    EXPECT_EQ(boxes[0].text, c.box);
    // Each refusal is an error box and leaves the list at its seven default rules.
    EXPECT_EQ(boxes[0].flags & mbIconError, mbIconError);
    EXPECT_EQ(proSettings.Rules.size(), 7u);
  }
  EXPECT_EQ(savedRules(), "<missing>") << "nothing was saved";
  answers = {};  // cancelled
  editRule(-1);
  EXPECT_EQ(proSettings.Rules.size(), 7u);
}

TEST_F(SettingsRuleEdit, EditReplacesInPlaceAndUnchangedIsAllowed) {
  // Two answers are queued, but the first call takes only one; the second waits for the next call.
  answers = {{{"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"}, true},
             {{"O‘zbekiston Respublikasi", "Ўзбекистон Республикаси", "Custom"}, true}};
  editDrawnRule(4, proSettings.Rules[4]);
  ASSERT_EQ(asked.size(), 1u);
  // The edit prompt is filled with the rule as drawn.
  EXPECT_EQ(asked[0].values, (std::vector<std::string>{"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"}));
  EXPECT_TRUE(boxes.empty()) << "saving a rule unchanged is no duplicate of itself";
  editDrawnRule(4, proSettings.Rules[4]);
  ASSERT_EQ(proSettings.Rules.size(), 7u);
  EXPECT_EQ(proSettings.Rules[4].Latin, "O‘zbekiston Respublikasi");
  EXPECT_EQ(proSettings.Rules[4].Category, "Custom");
  // The rule after it keeps its place, so the edit replaced rule 4 where it stood.
  EXPECT_EQ(proSettings.Rules[5].Latin, "BMT");
}

TEST_F(SettingsRuleEdit, RowButtonsActOnlyOnTheEntryTheyWereDrawnFor) {
  // Two quick clicks on "O‘chirish" of the first row before the list is painted again: the second
  // finds another rule there and does nothing.
  const Exception first = proSettings.Rules[0];
  // With yes set, the first call asks the question and deletes.
  deleteDrawnRule(0, first);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Lug‘atdan o‘chirilsinmi?\nTovmir");
  EXPECT_EQ(boxes[0].flags, mbYesNoQuestion);
  deleteDrawnRule(0, first);
  EXPECT_EQ(boxes.size(), 1u) << "no question for a rule that is gone";
  ASSERT_EQ(proSettings.Rules.size(), 6u);
  EXPECT_EQ(proSettings.Rules[0].Latin, "Zarvon");
  EXPECT_EQ(savedRules().find("Tovmir"), std::string::npos);

  // No: nothing is removed. A stale edit button opens no dialog.
  yes = 0;
  deleteDrawnRule(0, proSettings.Rules[0]);
  EXPECT_EQ(proSettings.Rules.size(), 6u);
  // Rule 0 is now another rule and index 9 is past the end, so neither call opens a prompt.
  editDrawnRule(0, first);
  editDrawnRule(9, first);
  EXPECT_TRUE(asked.empty());
}

TEST_F(SettingsRuleEdit, EngineSwitchesFlipSaveAndReconvert) {
  input = "BMT va https://misol.uz";
  // Both protections start on, so one toggle turns each off and saves at once.
  toggleProtectCaps();
  toggleProtectLinks();
  EXPECT_FALSE(proSettings.ProtectCaps);
  EXPECT_FALSE(proSettings.ProtectLinks);
  ProSettings saved = decodePro(savedRules());
  EXPECT_FALSE(saved.ProtectCaps);
  EXPECT_FALSE(saved.ProtectLinks);
  beginText();
  settle();
  // With both protections off, the abbreviation and the web address are converted like any other
  // text.
  EXPECT_EQ(output, "БМТ ва ҳттпс://мисол.уз");
  toggleSmart();
  EXPECT_FALSE(decodePro(savedRules()).Smart);
}

// --- History ---

class SettingsHistory : public SettingsRuleEdit {
 protected:
  TempDir files;
  std::vector<std::vector<std::string>> explorerRuns;
  // Each test starts on the settings page with no job running and nothing selected, so every
  // reopen begins from the same state.
  void SetUp() override {
    SettingsRuleEdit::SetUp();
    currentPage = Page::Settings;
    converting = pdfBusy = false;
    imageFiles.clear();
    selectedFile.clear();
    settingsPageHooks() = {};
    // Explorer launches are recorded instead of run.
    resultHooks().startExplorer = [this](const std::vector<std::string>& args) { explorerRuns.push_back(args); };
  }
  void TearDown() override {
    // Puts back every global that SetUp or the tests changed, including the PDF tool that
    // reopenHistory can switch.
    settingsPageHooks() = {};
    resultHooks().startExplorer = nullptr;
    imageFiles.clear();
    selectedFile.clear();
    currentPage = Page::Home;
    pdfTool = PDFTool::Images;
    SettingsRuleEdit::TearDown();
  }
  std::string file(const std::string& name) {
    std::string p = files.file(name);
    // The file gets content so that it exists on disk for the reopen and folder checks.
    EXPECT_TRUE(writeFile(p, "x"));
    return p;
  }
};

TEST_F(SettingsHistory, ReopenByExtension) {
  // The target follows the extension of the last path component, in any letter case. JPEG and BMP
  // open as images, PDF opens in the editor, and anything else, GIF included, goes to the home
  // page. A folder named a.pdf does not count.
  EXPECT_EQ(reopenTarget("C:\\a\\photo.JPEG"), ReopenTarget::Images);
  EXPECT_EQ(reopenTarget("C:\\a\\scan.bmp"), ReopenTarget::Images);
  EXPECT_EQ(reopenTarget("C:\\a\\book.PDF"), ReopenTarget::Editor);
  EXPECT_EQ(reopenTarget("C:\\a.pdf\\notes"), ReopenTarget::Home);
  EXPECT_EQ(reopenTarget("C:\\a\\anim.gif"), ReopenTarget::Home);

  const std::string photo = file("surat.jpeg");
  reopenHistory(photo);
  EXPECT_EQ(currentPage, Page::PDF);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_EQ(imageFiles, std::vector<std::string>{photo});

  const std::string book = files.file("Kitob.PDF");
  ASSERT_TRUE(writeFile(book, "%PDF-1.4\n1 0 obj << /Type /Pages /Count 2 >>"));
  {
    FakeWindow window;  // the editor's thumbnail and analysis wait here, never run
    reopenHistory(book);
  }
  EXPECT_EQ(pdfTool, PDFTool::Edit);
  EXPECT_EQ(editorPath, book);
  editorPath.clear();

  const std::string gif = file("anim.gif");
  reopenHistory(gif);
  EXPECT_EQ(currentPage, Page::Home);
  // The home page itself refuses a GIF and explains why in a box.
  EXPECT_TRUE(selectedFile.empty()) << "the home page refuses the type";
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "DOCX, XLSX, PPTX yoki TXT faylini tanlang.");

  const std::string txt = file("matn.txt");
  reopenHistory(txt);
  EXPECT_EQ(selectedFile, txt);
}

TEST_F(SettingsHistory, MissingFilesAndBusyJobs) {
  const std::string gone = files.file("yoq.docx");
  // A missing file is reported with its path, and the page does not change.
  reopenHistory(gone);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, gone + ": " + std::generic_category().message(ENOENT));  // the system's words
  EXPECT_EQ(currentPage, Page::Settings);
  // The folder button checks the file too: it shows another box and runs no Explorer.
  showHistoryFolder(gone);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(explorerRuns.empty());

  const std::string there = file("bor.docx");
  showHistoryFolder(there);
  ASSERT_EQ(explorerRuns.size(), 1u);
  // An existing file opens Explorer with that file selected.
  EXPECT_EQ(explorerRuns[0], explorerSelectArgs(there));

  // Either a running conversion or a busy PDF job blocks a reopen.
  for (int which = 0; which < 2; ++which) {
    converting = which == 0;
    pdfBusy = which == 1;
    reopenHistory(there);
    EXPECT_EQ(currentPage, Page::Settings) << "nothing while a job runs";
    EXPECT_TRUE(selectedFile.empty());
  }
}

TEST_F(SettingsHistory, DeleteChecksTheEntryAgain) {
  proSettings.History = {{"C:\\a.docx", "Ochilgan", "2025-01-01 10:00"},
                         {"C:\\b.docx", "Ochilgan", "2025-01-01 09:00"},
                         {"C:\\c.docx", "Ochilgan", "2025-01-01 08:00"}};
  // A copy of the entry as drawn, as a row button holds it.
  const HistoryItem drawn = proSettings.History[1];
  deleteDrawnHistory(1, drawn);
  deleteDrawnHistory(1, drawn);  // the same button again before a paint
  // The second call found c.docx at index 1, not the drawn b.docx, so only one entry was removed.
  ASSERT_EQ(proSettings.History.size(), 2u);
  EXPECT_EQ(proSettings.History[1].Path, "C:\\c.docx");
  // Both calls pass the entry now at index 0, so each removes one: a.docx, then c.docx.
  deleteDrawnHistory(0, proSettings.History[0]);
  deleteDrawnHistory(0, proSettings.History[0]);
  EXPECT_TRUE(proSettings.History.empty());
  EXPECT_NE(savedRules().find("\"history\": []"), std::string::npos) << "an emptied history is a list, not null";
}

// --- Look, Explorer, updates ---

struct FakeReg {
  std::vector<std::vector<std::string>> runs;
  int failAt = -1;  // the run that fails (−1: none)
  // Copies the hooks before the constructor replaces them; the destructor puts them back.
  WinIntegrationHooks saved = winIntegrationHooks();
  FakeReg() {
    auto& s = winIntegrationHooks();
    settingsPageHooks().setExplorer = setExplorer;
    s.exePath = [] { return Result<std::string>("C:\\Dokvela\\Dokvela.exe"); };
    // Every reg call is recorded. The call whose index equals failAt exits with 1 and the given
    // error text, and all others exit with 0.
    s.reg = [this](const std::vector<std::string>& a) {
      runs.push_back(a);
      return Result<ProcessResult>(ProcessResult{int(runs.size()) - 1 == failAt ? 1 : 0, "ERROR: Access is denied."});
    };
    s.notifyAssociations = [] {};
  }
  ~FakeReg() {
    winIntegrationHooks() = saved;
    settingsPageHooks().setExplorer = nullptr;
  }
};

TEST_F(SettingsRuleEdit, ExplorerSwitchKeepsItsStateOnFailure) {
  FakeWindow window;  // the runs wait for window.settle(), as off the UI thread
  FakeReg reg;
  reg.failAt = 1;
  toggleExplorer();
  EXPECT_EQ(explorerChanging, std::optional<bool>(true)) << "the switch works while its runs go";
  EXPECT_TRUE(reg.runs.empty()) << "not on the UI thread";
  window.settle();
  EXPECT_FALSE(explorerChanging);
  // A failed run leaves the setting off, shows the command's output with its exit status, and
  // saves nothing.
  EXPECT_FALSE(proSettings.Explorer);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Explorer sozlamasi: ERROR: Access is denied.: exit status 1");
  EXPECT_EQ(savedRules(), "<missing>");

  reg.failAt = -1;
  reg.runs.clear();
  toggleExplorer();
  toggleExplorer();  // a click while the runs go does nothing
  EXPECT_FALSE(proSettings.Explorer) << "it changes when the runs succeeded";
  window.settle();
  EXPECT_FALSE(explorerChanging);
  EXPECT_TRUE(proSettings.Explorer);
  // Turning the integration on takes 48 reg runs here, and only after they succeed is the setting
  // changed and saved.
  EXPECT_EQ(reg.runs.size(), 48u);
  EXPECT_TRUE(decodePro(savedRules()).Explorer);
}

TEST_F(SettingsRuleEdit, ThemeHotkeysAndAutoUpdateAreSaved) {
  chooseTheme("Dark");
  EXPECT_EQ(decodePro(savedRules()).Theme, "Dark");
  // Hotkeys start off, so one toggle turns them on and saves.
  toggleHotkeys();
  EXPECT_TRUE(proSettings.Hotkeys);
  EXPECT_TRUE(decodePro(savedRules()).Hotkeys);
  // Turned off, the file says so before the keys go: a copy waiting for them reads it then.
  std::vector<bool> storedAtRelease;
  clipboardHooks().releaseKeys = [&] { storedAtRelease.push_back(decodePro(savedRules()).Hotkeys); };
  toggleHotkeys();  // off
  EXPECT_EQ(storedAtRelease, std::vector<bool>{false});
  EXPECT_FALSE(proSettings.HotkeysWanted);
  // Marking the Latin hotkey as held by another program makes the next registration fail.
  takenByOthers[hotkeyToLatin] = true;
  toggleHotkeys();  // on fails: another program holds a key
  EXPECT_FALSE(proSettings.Hotkeys) << "no key is registered";
  EXPECT_TRUE(proSettings.HotkeysWanted) << "the switch shows the stored setting";
  EXPECT_TRUE(decodePro(savedRules()).Hotkeys);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, hotkeysTaken);
  // Auto-update starts on, so one toggle saves it as off.
  toggleAutoUpdate();
  EXPECT_FALSE(decodePro(savedRules()).AutoUpdate);
}

}  // namespace
