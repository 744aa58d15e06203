// The settings page on the real main window under Wine: rules added, refused, edited and deleted
// through the real dictionary dialog (keys posted into its loop), the new rule used at once by
// the text page and by a TXT conversion, reopening history entries, the look, the Explorer verbs
// and the Run entry against Wine's registry, the general tab's wheel, and the reset.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/fs.h"
#include "core/base/system_error_win.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/dialogs_win.h"
#include "core/shared/integration_queue.h"
#include "core/shared/prompt_win.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "paint/settings_page.h"
#include "core/startup_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"
#include "paint/general.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "paint/sidebar.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "pdf/inputs.h"
#include "core/wiring_win.h"
#include "tests/main_window_win.h"
#include "tests/registry_win.h"
#include "tests/test_env.h"
#include "tests/ui_script_win.h"
#include "tests/window_probe_win.h"
#include "text/dictionary.h"
#include "text/dictionary_win.h"
#include "text/filejob.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

namespace {
using Clock = std::chrono::steady_clock;

// What a user does in the open dialog, one step per tick of the script.
struct DialogInput {
  std::u16string latin;     // typed over the Latin field
  std::u16string cyrillic;  // typed over the Cyrillic field after Tab
  int category{-1};         // picked in the list after the second Tab (−1: left)
  WPARAM endKey{VK_RETURN};
};
// What the script saw in the dialog.
struct DialogSeen {
  int opened{0};
  std::string latin, cyrillic, category;  // the initial texts
  int categories{0};
  bool focusFollowedTab{true};
  bool mainDisabled{false};
};

void postText(HWND to, std::u16string_view text) {
  PostMessageW(to, EM_SETSEL, 0, -1);
  for (char16_t c : text) PostMessageW(to, WM_CHAR, WPARAM(c), 1);
}
std::string comboSelection(HWND combo) {
  const LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  wchar_t buf[256] = {};
  if (i != CB_ERR) SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
  return narrowText(buf);
}

// The message box the dialog shows over itself, if any.
HWND ownedMessageBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM out) {
        wchar_t cls[32] = {};
        GetClassNameW(h, cls, 32);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(h) && GetWindow(h, GW_OWNER) == hwndDictionary) {
          *reinterpret_cast<HWND*>(out) = h;
          return FALSE;
        }
        return TRUE;
      },
      LPARAM(&box));
  return box;
}

// Sizes the main window so that its client area is w × h.
void setClientSize(int w, int h) {
  RECT outer, client;
  GetWindowRect(hwndMain, &outer);
  GetClientRect(hwndMain, &client);
  const int dw = (outer.right - outer.left) - client.right, dh = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(hwndMain, nullptr, 0, 0, w + dw, h + dh, SWP_NOZORDER | SWP_NOMOVE);
}

class SettingsWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_TRUE(ensureTestMainWindow());
    if (!hwndTextInput) createTextControls();
  }
  static void TearDownTestSuite() {
    SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
    currentPage = Page::Home;
    settingsTab = 0;
    applyTheme("Blue");
  }
  void SetUp() override {
    wireModules();
    useSystemDialogs();
    DialogSeam s = systemDialogs();
    s.dictionary = runDictionaryDialog;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return r.flags == mbYesNoQuestion ? answerYes : 1;
    };
    seam.emplace(s);
    appSettings = defaultSettings();
    proSettings = ProSettings{};
    copyRuntimeSettings();
    applyTheme("Blue");
    currentPage = Page::Settings;
    settingsTab = 0;
    settingsScroll = 0;
    rulesPage = historyPage = 0;
    resetModalOpen = false;
    converting = pdfBusy = false;
    clearSelectedFile();
    imageFiles.clear();
    textMode = "translate";
    textDirection = Direction::LatToCyr;
    setWindowString(hwndTextInput, "");
    setWindowString(hwndTextOutput, "");
    setClientSize(1400, 900);
    pump(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    finishWork();
    seam.reset();
    pump(std::chrono::milliseconds(0));
  }

  // Dispatches messages until done() holds or the time is up; false on time-out.
  // The default bound only ends a test whose event never comes.
  static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return pumpMessagesUntil(done, limit);
  }
  static void pump(std::chrono::milliseconds d) { pumpUntil([] { return false; }, d); }
  static void paint() { RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  static Point centre(const Rect& r) { return {r.X + r.W / 2, r.Y + r.H / 2}; }
  static void click(const Rect& r) {
    const Point p = centre(r);
    SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
    SendMessageW(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
  }
  static Rect body() {
    const Rect pg = frameGeometry(clientWidth, clientHeight).page;
    return settingsBodyRect(pg.X, pg.Y, pg.W, pg.H);
  }
  static SmartTabLayout smart() {
    const Rect b = body();
    return smartTabLayout(b.X, b.Y, b.W, b.H, proSettings.Rules.size(), rulesPage);
  }
  static HistoryTabLayout history() {
    const Rect b = body();
    return historyTabLayout(b.X, b.Y, b.W, b.H, proSettings.History.size(), historyPage);
  }
  static void showTab(int tab) {
    paint();
    const Rect pg = frameGeometry(clientWidth, clientHeight).page;
    click(settingsTabRect(tab, pg.X, pg.Y, pg.W));
    paint();
    ASSERT_EQ(settingsTab, tab);
  }

  // Clicks r (which opens the dictionary dialog) and fills the dialog as `in` says. A box the
  // dialog did not expect, or a dialog that stays open, is closed, so a fault fails the test
  // instead of holding it.
  DialogSeen throughDialog(const Rect& r, const DialogInput& in) {
    DialogSeen seen;
    int phase = 0, waited = 0;
    UIScript script([&](int) {
      if (!hwndDictionary) return phase == 0 || hwndPrompt != nullptr;
      if (HWND box = ownedMessageBox()) {
        ADD_FAILURE() << "unexpected box in the dialog";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
      }
      HWND focus = GetFocus();
      switch (phase) {
        case 0:
          // The dialog shows with the focus in the Latin field (activation may come a moment later).
          if (focus != hwndDictionaryFields[0] && ++waited < 25) return true;
          ++seen.opened;
          seen.mainDisabled = !IsWindowEnabled(hwndMain);
          seen.latin = windowText(hwndDictionaryFields[0]);
          seen.cyrillic = windowText(hwndDictionaryFields[1]);
          seen.category = comboSelection(hwndDictionaryFields[2]);
          seen.categories = int(SendMessageW(hwndDictionaryFields[2], CB_GETCOUNT, 0, 0));
          seen.focusFollowedTab = focus == hwndDictionaryFields[0];
          postText(hwndDictionaryFields[0], in.latin);
          postKey(hwndDictionaryFields[0], VK_TAB);
          break;
        case 1:
          seen.focusFollowedTab = seen.focusFollowedTab && focus == hwndDictionaryFields[1];
          postText(hwndDictionaryFields[1], in.cyrillic);
          postKey(hwndDictionaryFields[1], VK_TAB);
          break;
        case 2:
          seen.focusFollowedTab = seen.focusFollowedTab && focus == hwndDictionaryFields[2];
          if (in.category >= 0) SendMessageW(hwndDictionaryFields[2], CB_SETCURSEL, WPARAM(in.category), 0);
          postKey(hwndDictionaryFields[2], in.endKey);
          break;
        default:
          if (phase > 40) {
            ADD_FAILURE() << "the dialog stayed open";
            PostMessageW(hwndDictionary, WM_CLOSE, 0, 0);
          }
          break;
      }
      ++phase;
      return true;
    });
    click(r);
    EXPECT_EQ(hwndDictionary, nullptr);
    EXPECT_EQ(hwndPrompt, nullptr);
    EXPECT_TRUE(IsWindowEnabled(hwndMain));
    paint();
    return seen;
  }
  void addRule(std::u16string latin, std::u16string cyrillic, int category = -1) {
    const DialogSeen seen = throughDialog(smart().add, {std::move(latin), std::move(cyrillic), category});
    EXPECT_EQ(seen.opened, 1);
    EXPECT_TRUE(seen.focusFollowedTab);
    EXPECT_TRUE(seen.mainDisabled);
  }
  std::string savedPro() { return readFile(proPath()).value_or("<missing>"); }
  static bool regKeyExists(const std::vector<std::string>& query) {
    auto r = winIntegrationHooks().reg(query);
    return r && r->ExitCode == 0;
  }

  std::vector<MessageBoxRequest> boxes;
  std::optional<ScopedDialogSeam> seam;
  TempDir files;
};

TEST_F(SettingsWindow, ANewRuleThroughTheDialogIsUsedAtOnce) {
  showTab(1);
  // The text page converts before the rules change: "TATU" is an abbreviation no rule names.
  setWindowString(hwndTextInput, "TATU va Toshkent");
  scheduleText();
  ASSERT_TRUE(pumpUntil([] { return windowString(hwndTextOutput) == "TATU ва Тошкент"; }))
      << windowString(hwndTextOutput);

  const DialogSeen seen = throughDialog(smart().add, {u"  Toshkent ", u"Тошкент", 1});
  EXPECT_EQ(seen.latin, "");
  EXPECT_EQ(seen.cyrillic, "");
  EXPECT_EQ(seen.category, "Ism-familiya");
  EXPECT_EQ(seen.categories, 4);
  EXPECT_TRUE(seen.focusFollowedTab) << "Tab goes Latin, Cyrillic, category";
  EXPECT_TRUE(seen.mainDisabled);
  ASSERT_EQ(proSettings.Rules.size(), 8u);
  EXPECT_EQ(proSettings.Rules.back().Latin, "Toshkent") << "trimmed";
  EXPECT_EQ(proSettings.Rules.back().Cyrillic, "Тошкент");
  EXPECT_EQ(proSettings.Rules.back().Category, "Tashkilot / joy");
  EXPECT_NE(savedPro().find("\"latin\": \"Toshkent\""), std::string::npos);
  EXPECT_TRUE(boxes.empty());

  addRule(u"TATU", u"ТАТУ", 2);
  ASSERT_TRUE(pumpUntil([] { return windowString(hwndTextOutput) == "ТАТУ ва Тошкент"; }))
      << "the text page converts with the new rule at once: " << windowString(hwndTextOutput);

  // A TXT file converted with the same rules.
  const std::string src = files.file("manzil.txt");
  ASSERT_TRUE(writeFile(src, "TATU Toshkentda joylashgan."));
  appSettings.AutoSave = true;
  currentPage = Page::Home;
  ASSERT_TRUE(validateAndSetFile(src));
  startConversion();
  ASSERT_TRUE(pumpUntil([] { return !converting; }));
  const std::string out = files.file(brandedDownloadName("manzil_kirill.txt"));
  EXPECT_EQ(readFile(out).value_or("<missing>"), "ТАТУ Тошкентда жойлашган.");
}

TEST_F(SettingsWindow, DuplicatesAndBlankSpellingsAreRefused) {
  showTab(1);
  // Differs from "O‘zbekiston" only by the apostrophe and the case.
  throughDialog(smart().add, {u"o'zbekiston", u"Янги"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Bu yozilish lug‘atda mavjud");
  throughDialog(smart().add, {u"Yangi", u"ўЗБЕКИСТОН"});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Bu yozilish lug‘atda mavjud");
  EXPECT_EQ(proSettings.Rules.size(), 7u);

  // A blank Cyrillic spelling: the dialog says so in a box of its own and stays open.
  std::string boxText, boxCaption;
  bool stayedOpen = false;
  int phase = 0;
  UIScript script([&](int) {
    if (!hwndDictionary) return phase == 0;
    if (HWND box = ownedMessageBox()) {
      wchar_t t[256] = {}, c[128] = {};
      GetDlgItemTextW(box, 0xFFFF, t, 256);
      GetWindowTextW(box, c, 128);
      boxText = narrowText(t);
      boxCaption = narrowText(c);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return true;
    }
    switch (phase++) {
      case 0:
        postText(hwndDictionaryFields[0], u"Samarqand");
        postText(hwndDictionaryFields[1], u"   ");
        postKey(hwndDictionaryFields[1], VK_RETURN);
        return true;
      case 1: return true;
      default:
        if (boxText.empty() && phase < 40) return true;
        if (!stayedOpen) {
          stayedOpen = true;
          postText(hwndDictionaryFields[1], u"Самарқанд");
          postKey(hwndDictionaryFields[1], VK_RETURN);
        } else if (phase > 80) {
          ADD_FAILURE() << "the dialog stayed open";
          DestroyWindow(hwndDictionary);
        }
        return true;
    }
  });
  click(smart().add);
  EXPECT_EQ(boxText, "Lotincha va Kirillcha yozilishini kiriting.");
  EXPECT_EQ(boxCaption, "Istisno lug‘ati");
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(proSettings.Rules.size(), 8u);
  EXPECT_EQ(proSettings.Rules.back().Cyrillic, "Самарқанд");
}

TEST_F(SettingsWindow, EditAndDeleteRulesAcrossPages) {
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    proSettings.Rules.push_back({"Nom" + n, "Ном" + n, "Istisno"});
  }
  proSettings.Rules[12].Category = "Shahar";  // a category none of the four
  showTab(1);
  ASSERT_EQ(smart().page.rows, 10);  // a client of 1400 × 900: a body of 774
  ASSERT_EQ(smart().page.last, 1);
  click(smart().next);
  paint();
  ASSERT_EQ(rulesPage, 1);
  SmartTabLayout l = smart();
  ASSERT_EQ(l.rows.size(), 5u);
  EXPECT_EQ(l.rows[0].index, 10u);

  // The rule with an unknown category: it is the list's fifth choice, selected, and stays.
  DialogSeen seen = throughDialog(l.rows[2].edit, {u"Nom5", u"Ном беш"});
  EXPECT_EQ(seen.latin, "Nom5");
  EXPECT_EQ(seen.cyrillic, "Ном5");
  EXPECT_EQ(seen.category, "Shahar");
  EXPECT_EQ(seen.categories, 5);
  EXPECT_TRUE(boxes.empty()) << "saving its own spelling again is no duplicate";
  ASSERT_EQ(proSettings.Rules.size(), 15u);
  EXPECT_EQ(proSettings.Rules[12].Cyrillic, "Ном беш") << "replaced in place";
  EXPECT_EQ(proSettings.Rules[12].Category, "Shahar");
  EXPECT_NE(savedPro().find("Ном беш"), std::string::npos);

  // Another rule's Latin spelling: refused, nothing changes.
  throughDialog(smart().rows[3].edit, {u"NOM5", u"Ном олти"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Bu yozilish lug‘atda mavjud");
  EXPECT_EQ(proSettings.Rules[13].Latin, "Nom6");

  // Delete the last rule of page 2, then the first rule of page 1.
  click(smart().rows[4].remove);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Lug‘atdan o‘chirilsinmi?\nNom7");
  ASSERT_EQ(proSettings.Rules.size(), 14u);
  EXPECT_EQ(proSettings.Rules.back().Latin, "Nom6");
  paint();
  click(smart().prev);
  paint();
  ASSERT_EQ(rulesPage, 0);
  click(smart().rows[0].remove);
  ASSERT_EQ(proSettings.Rules.size(), 13u);
  EXPECT_EQ(proSettings.Rules[0].Latin, "Zarvon");
  EXPECT_EQ(decodePro(savedPro()).Rules.size(), 13u);
}

TEST_F(SettingsWindow, QuickSecondClickNeverDeletesAnotherRule) {
  for (int i = 0; i < 8; ++i) proSettings.Rules.push_back({"Nom" + std::to_string(i), "Ном" + std::to_string(i), ""});
  showTab(1);
  click(smart().next);
  paint();
  const SmartTabLayout l = smart();
  ASSERT_EQ(l.rows.size(), 5u);
  // Two clicks on the first row's delete button with no paint between them.
  const Rect del = l.rows[0].remove;
  click(del);
  click(del);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Lug‘atdan o‘chirilsinmi?\nNom3");
  ASSERT_EQ(proSettings.Rules.size(), 14u);
  EXPECT_EQ(proSettings.Rules[10].Latin, "Nom4");
  EXPECT_EQ(savedPro().find("Nom3"), std::string::npos);

  // Delete the rest of the last page: the next paint shows the first page.
  for (int left = 4; left > 0; --left) {
    paint();
    click(smart().rows[0].remove);
  }
  paint();
  EXPECT_EQ(proSettings.Rules.size(), 10u);
  EXPECT_EQ(rulesPage, 0);
}

TEST_F(SettingsWindow, DialogKeysButtonUpAndTheQuitMessage) {
  showTab(1);
  // Esc cancels; the close box cancels.
  for (WPARAM end : {WPARAM(VK_ESCAPE), WPARAM(0)}) {
    int ticks = 0;
    UIScript script([&](int) {
      if (!hwndDictionary) return ticks == 0;
      if (ticks++ == 0) {
        postText(hwndDictionaryFields[0], u"Bekor");
        postText(hwndDictionaryFields[1], u"Бекор");
        if (end) postKey(hwndDictionaryFields[1], end);
        else PostMessageW(hwndDictionary, WM_CLOSE, 0, 0);
      } else if (ticks == 40) {
        ADD_FAILURE() << "the dialog stayed open";
        DestroyWindow(hwndDictionary);
      }
      return true;
    });
    click(smart().add);
    EXPECT_EQ(proSettings.Rules.size(), 7u) << end;
  }

  // Shift+Tab from the Latin edit goes to the category; a press on Save released elsewhere does
  // nothing, a press elsewhere released on Save saves.
  bool shiftTabToCategory = false, focusCameBack = false, stillOpenAfterDrag = false, nestedRefused = false;
  int phase = 0, waited = 0;
  UIScript script([&](int) {
    if (!hwndDictionary) return phase == 0;
    const Point save = centre(dictionarySaveRect);
    if (phase == 0 && GetFocus() != hwndDictionaryFields[0] && ++waited < 25) return true;
    switch (phase++) {
      case 0: {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        postText(hwndDictionaryFields[0], u"Buxoro");
        postText(hwndDictionaryFields[1], u"Бухоро");
        postKey(hwndDictionaryFields[0], VK_TAB);
        // No second prompt or dialog while this one is open.
        const PromptResult p = promptEditorFields("Ikkinchi", {"x"}, {});
        const PromptResult d = promptDictionaryFields("Ikkinchi", "", "", "");
        nestedRefused = !p.accepted && !d.accepted && hwndPrompt == hwndDictionary;
        return true;
      }
      case 1: {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        shiftTabToCategory = GetFocus() == hwndDictionaryFields[2];
        // The window itself given the focus (activated again): it goes back to the field.
        SetFocus(hwndDictionary);
        focusCameBack = GetFocus() == hwndDictionaryFields[2];
        PostMessageW(hwndDictionary, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(save.X, save.Y));
        PostMessageW(hwndDictionary, WM_LBUTTONUP, 0, MAKELPARAM(save.X, 440));
        return true;
      }
      case 2:
        stillOpenAfterDrag = hwndDictionary != nullptr;
        PostMessageW(hwndDictionary, WM_MOUSEMOVE, 0, MAKELPARAM(save.X, save.Y));
        PostMessageW(hwndDictionary, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 440));
        PostMessageW(hwndDictionary, WM_LBUTTONUP, 0, MAKELPARAM(save.X, save.Y));
        return true;
    }
    if (phase > 40) {
      ADD_FAILURE() << "the dialog stayed open";
      DestroyWindow(hwndDictionary);
    }
    return true;
  });
  click(smart().add);
  EXPECT_TRUE(nestedRefused);
  EXPECT_TRUE(shiftTabToCategory);
  EXPECT_TRUE(focusCameBack);
  EXPECT_TRUE(stillOpenAfterDrag);
  ASSERT_EQ(proSettings.Rules.size(), 8u);
  EXPECT_EQ(proSettings.Rules.back().Latin, "Buxoro");

  // The quit message closes the dialog unsaved and is posted again for the main loop.
  UIScript quit([&](int) {
    if (!hwndDictionary) return true;
    postText(hwndDictionaryFields[0], u"Xiva");
    postText(hwndDictionaryFields[1], u"Хива");
    PostQuitMessage(5);
    return false;
  });
  const PromptResult r = promptDictionaryFields("Istisno lug‘ati", "", "", "Istisno");
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(hwndDictionary, nullptr);
  EXPECT_TRUE(IsWindowEnabled(hwndMain));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 5u);
}

TEST_F(SettingsWindow, ReopenHistoryEntries) {
  const std::string txt = files.file("xat.txt"), png = files.file("rasm.png");
  ASSERT_TRUE(writeFile(txt, "Salom"));
  ASSERT_TRUE(writeFile(png, *readFile(sourcePath("assets/telegram_logo.png"))));
  proSettings.History = {{txt, "Ochilgan", "2025-01-31 09:05"},
                         {png, "Rasm → PDF", "2025-01-31 09:00"},
                         {files.file("yoq.docx"), "Ochilgan", "2025-01-30 12:00"}};
  showTab(2);
  HistoryTabLayout l = history();
  ASSERT_EQ(l.rows.size(), 3u);
  click(l.rows[2].reopen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, files.file("yoq.docx") + ": " + systemErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(currentPage, Page::Settings);

  click(l.rows[0].reopen);
  EXPECT_EQ(currentPage, Page::Home);
  EXPECT_EQ(selectedFile, txt);

  currentPage = Page::Settings;
  paint();
  click(history().rows[1].reopen);
  EXPECT_EQ(currentPage, Page::PDF);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_EQ(imageFiles, std::vector<std::string>{png});

  // Reopening took both files in again, and each taking is recorded (newest first).
  ASSERT_EQ(proSettings.History.size(), 4u);
  EXPECT_EQ(proSettings.History[0].Path, png);
  EXPECT_EQ(proSettings.History[0].Action, "Ochilgan");
  EXPECT_EQ(proSettings.History[1].Path, txt);

  // Delete: the entry goes, the file stays; a second click before a paint deletes nothing more.
  currentPage = Page::Settings;
  paint();
  click(history().rows[1].remove);
  click(history().rows[1].remove);
  ASSERT_EQ(proSettings.History.size(), 3u);
  EXPECT_EQ(proSettings.History[1].Action, "Rasm → PDF");
  EXPECT_TRUE(std::filesystem::exists(toPath(txt)));
  EXPECT_EQ(decodePro(savedPro()).History.size(), 3u);

  // A click on empty space of the tab does nothing.
  paint();
  const Rect b = body();
  click({b.X + b.W / 2, b.Y + 8, 1, 1});
  EXPECT_EQ(currentPage, Page::Settings);
  EXPECT_EQ(proSettings.History.size(), 3u);
}

TEST_F(SettingsWindow, ThemeChipsSwitchTheLook) {
  showTab(3);
  const Rect b = body();
  const AppearanceTabLayout l = appearanceTabLayout(b.X, b.Y, b.W);
  click(l.chips[1]);  // "Dark"
  EXPECT_EQ(proSettings.Theme, "Dark");
  EXPECT_TRUE(darkTheme);
  EXPECT_EQ(decodePro(savedPro()).Theme, "Dark");
  paint();
  HDC dc = GetDC(hwndMain);
  const COLORREF card = GetPixel(dc, l.hotkeys.X + l.hotkeys.W / 2, l.hotkeys.Y + 3);
  ReleaseDC(hwndMain, dc);
  EXPECT_EQ(card, RGB(27, 35, 50)) << "the switch row's white card in the dark look";
  click(l.chips[3]);  // "Blue"
  EXPECT_FALSE(darkTheme);
  EXPECT_EQ(proSettings.Theme, "Blue");
}

// The switch's side of the verbs, against a registry of keys kept in the test: WinIntegrationOnWine
// writes and removes them through Wine's reg.exe (the switch's 80 runs would take a minute there).
TEST_F(SettingsWindow, ExplorerSwitchWritesAndRemovesTheVerbs) {
  const explorerEntry& first = explorerEntries().front();
  const explorerEntry& last = explorerEntries().back();
  std::set<std::string> keys;
  int runs = 0;
  struct Restore {
    decltype(winIntegrationHooks().reg) system = winIntegrationHooks().reg;
    ~Restore() { winIntegrationHooks().reg = system; }
  } restore;
  winIntegrationHooks().reg = [&](const std::vector<std::string>& args) -> Result<ProcessResult> {
    ++runs;
    const std::string& verb = args.at(0);
    const std::string& key = args.at(1);
    if (verb == "add") keys.insert(key);
    if (verb == "delete") std::erase_if(keys, [&](const std::string& k) { return k == key || k.starts_with(key + "\\"); });
    const bool found = verb != "query" || keys.contains(key);
    return ProcessResult{found ? 0 : 1, found ? "" : "ERROR: The system was unable to find the specified registry key"};
  };
  ASSERT_FALSE(regKeyExists({"query", explorerKey(first)}));
  showTab(3);
  const Rect b = body();
  const Rect sw = appearanceTabLayout(b.X, b.Y, b.W).explorer;
  click(sw);
  EXPECT_TRUE(explorerChanging) << "the switch works while its runs go";
  ASSERT_TRUE(pumpUntil([] { return !explorerChanging; }));
  EXPECT_TRUE(proSettings.Explorer);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_TRUE(regKeyExists({"query", explorerKey(first)}));
  EXPECT_TRUE(regKeyExists({"query", explorerKey(last) + "\\command"}));
  EXPECT_TRUE(decodePro(savedPro()).Explorer);
  paint();
  click(sw);
  ASSERT_TRUE(pumpUntil([] { return !explorerChanging; }));
  EXPECT_FALSE(proSettings.Explorer);
  EXPECT_FALSE(regKeyExists({"query", explorerKey(first)}));
  EXPECT_FALSE(regKeyExists({"query", explorerKey(last)}));
  EXPECT_FALSE(decodePro(savedPro()).Explorer);
  EXPECT_TRUE(keys.empty()) << *keys.begin();
  EXPECT_EQ(runs, 1 + 48 + 2 + 16 + 16 + 2) << "three values a verb on, a query and a delete each off";
}

// The switch against Wine's registry through the program's own reg.exe runs: the window answers
// while they go (the second run goes on only once the window has answered a question asked after
// the first began), and the verbs are there when they end, however long a busy machine takes for
// them. How long the click held the window, the longest wait for an answer and the runs' time are
// printed (figures, not checks of time).
TEST_F(SettingsWindow, ExplorerSwitchLeavesTheWindowAnswering) {
  winIntegrationHooks() = systemWinIntegration();
  for (const auto& e : explorerEntries()) removeRegTree(explorerKey(e));
  showTab(3);
  const Rect b = body();
  const Rect sw = appearanceTabLayout(b.X, b.Y, b.W).explorer;
  std::atomic<bool> ended{false};
  std::atomic<bool> askerDone{false};
  std::atomic<int> answers{0};
  std::atomic<long long> longestReplyMs{0};
  std::thread asker([&] {
    while (!ended) {
      const auto sent = Clock::now();
      DWORD_PTR r = 0;
      if (SendMessageTimeoutW(hwndMain, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r)) ++answers;
      const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
      if (ms > longestReplyMs) longestReplyMs = ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    askerDone = true;
  });
  struct Restore {
    decltype(winIntegrationHooks().reg) system = winIntegrationHooks().reg;
    ~Restore() { winIntegrationHooks().reg = system; }
  } restore;
  std::atomic<int> runs{0}, answersAtFirstRun{0};
  std::atomic<bool> answeredWhileRunning{false};
  winIntegrationHooks().reg = [&](const std::vector<std::string>& args) {
    const int run = runs++;
    if (run == 0) answersAtFirstRun = answers.load();
    // Two answers more: at least one to a question asked after the first run began. Only a window
    // that the runs hold waits out the bound.
    for (int i = 0; run == 1 && i < 6000 && !answeredWhileRunning; ++i) {
      answeredWhileRunning = answers > answersAtFirstRun + 1;
      if (!answeredWhileRunning) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return restore.system(args);
  };
  const auto t0 = Clock::now();
  click(sw);
  const auto held = Clock::now() - t0;
  // Each run ends by its own time-out at the latest: only a queue that hangs reaches the bound.
  const bool runsEnded = pumpUntil([] { return !explorerChanging; }, std::chrono::minutes(10));
  const auto total = Clock::now() - t0;
  ended = true;
  pumpUntil([&] { return askerDone.load(); }, std::chrono::minutes(2));  // its last question answered
  asker.join();
  ASSERT_TRUE(runsEnded);
  EXPECT_TRUE(answeredWhileRunning) << "the window did not answer while the runs went";
  EXPECT_TRUE(proSettings.Explorer);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  for (const auto& e : explorerEntries()) {
    EXPECT_EQ(regText(explorerKey(e), ""), e.Label) << explorerKey(e);
    removeRegTree(explorerKey(e));
  }
  using ms = std::chrono::milliseconds;
  std::printf("Explorer switch on: the click held the window %lld ms; longest wait for an answer %lld ms; %d runs "
              "ended after %lld ms\n",
              (long long)std::chrono::duration_cast<ms>(held).count(), (long long)longestReplyMs.load(), runs.load(),
              (long long)std::chrono::duration_cast<ms>(total).count());
  proSettings.Explorer = false;
  (void)savePro();
}

TEST_F(SettingsWindow, GeneralTabScrollsWithTheWheel) {
  setClientSize(1050, 700);
  showTab(0);
  ASSERT_EQ(body().H, 602) << clientWidth << "x" << clientHeight;
  // 650 pixels of page, more where its texts wrap (measured): at least one wheel step.
  const int maxScroll = settingsScrollMax;
  ASSERT_GE(maxScroll, 48);
  const POINT inside{body().X + 40, body().Y + 40};
  auto wheel = [&](short delta) {
    POINT s = inside;
    ClientToScreen(hwndMain, &s);
    SendMessageW(hwndMain, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), MAKELPARAM(s.x, s.y));
  };
  // At the top the reset button reaches under the body: that part is not hot.
  const Rect pg = frameGeometry(clientWidth, clientHeight).page;
  // The page is shown above the wheel hint's strip: its view is the body less the strip.
  const Rect resetAtTop = generalLayout(pg.X, body().Y, pg.W, body().H - generalHintStripH + maxScroll, true).reset;
  const int hiddenY = std::max(body().Y + body().H + 4, resetAtTop.Y + 4);
  ASSERT_TRUE(resetAtTop.contains(resetAtTop.X + 5, hiddenY));
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(resetAtTop.X + 5, hiddenY));
  EXPECT_EQ(hoverID, 0);
  SendMessageW(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(resetAtTop.X + 5, hiddenY));
  EXPECT_FALSE(resetModalOpen);

  wheel(60);
  EXPECT_EQ(settingsScroll, 0);
  wheel(-60);
  EXPECT_EQ(settingsScroll, 0) << "a high-resolution step under 120 does not scroll";
  wheel(-120);
  EXPECT_EQ(settingsScroll, 48);
  for (int i = 0; i < 4; ++i) wheel(-120);
  EXPECT_EQ(settingsScroll, maxScroll) << "stops at the maximum";
  paint();
  EXPECT_EQ(settingsResetRect.Y, resetAtTop.Y - maxScroll);
  click(settingsResetRect);
  EXPECT_TRUE(resetModalOpen) << "scrolled into view, the button works";
  wheel(120);
  EXPECT_EQ(settingsScroll, std::max(0, maxScroll - 48)) << "the wheel scrolls while the dialog is open too";
  SendMessageW(hwndMain, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(resetModalOpen) << "Esc closes the dialog";
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "and does not quit";

  const int before = settingsScroll;
  settingsTab = 2;
  wheel(-120);
  EXPECT_EQ(settingsScroll, before) << "another tab: the wheel leaves the general page where it is";
}

TEST_F(SettingsWindow, StartWithWindowsAndTheReset) {
  const std::vector<std::string> runQuery{"query", std::string(runKey), "/v", "Dokvela"};
  (void)applyWindowsStartup(false);
  showTab(0);
  click(settingsStartupRect);
  ASSERT_TRUE(pumpUntil([] { return !startupChanging; }));
  EXPECT_TRUE(appSettings.LaunchAtWindowsStartup);
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  ASSERT_TRUE(regKeyExists(runQuery)) << "the Run entry is written";
  paint();
  click(settingsDefaultToolRects[3]);
  appSettings.LastFolder = "C:\\Hujjatlar";
  saveSettings();
  proSettings.Theme = "Light";
  savePro();

  paint();
  click(settingsResetRect);
  ASSERT_TRUE(resetModalOpen);
  paint();
  // With the dialog open a click on the sidebar or the page changes nothing.
  click(navHomeRect);
  EXPECT_EQ(currentPage, Page::Settings);
  click(settingsAutoSaveRect);
  EXPECT_FALSE(appSettings.AutoSave);
  click(resetConfirmRect);
  EXPECT_FALSE(resetModalOpen);
  // The reset's removal runs off the UI thread: a change queued after it ends after it.
  bool removed = false;
  queueIntegrationChange([] { return Status(); }, [&](const Status&) { removed = true; });
  ASSERT_TRUE(pumpUntil([&] { return removed; }));
  const AppSettings s = decodeSettings(readFile(settingsPath()).value_or(""));
  EXPECT_FALSE(s.LaunchAtWindowsStartup);
  EXPECT_EQ(s.LastFolder, "");
  EXPECT_EQ(s.DefaultPDFTool, PDFTool::Images);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_FALSE(regKeyExists(runQuery)) << "the reset removes the Run entry";
  EXPECT_EQ(decodePro(savedPro()).Theme, "Light") << "professional.json is not touched";
}

}  // namespace
