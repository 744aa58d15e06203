// The settings page, its reset dialog and the dictionary dialog painted under Wine in the
// light, dark and blue looks: probed pixel by pixel, and written as BMP files into the build
// folder (screenshots/) to be looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "core/base/utf_win.h"
#include "core/shared/dialogs_win.h"
#include "core/shared/settings.h"
#include "paint/settings_page.h"
#include "core/startup_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "paint/frame_win.h"
#include "paint/general.h"
#include "paint/kit/kit_looks.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/test_env.h"
#include "tests/ui_script_win.h"
#include "text/dictionary.h"
#include "text/dictionary_win.h"

namespace {

class SettingsPaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_TRUE(ensureTestMainWindow());
  }
  static void TearDownTestSuite() {
    resetModalOpen = false;
    currentPage = Page::Home;
    settingsTab = 0;
    applyTheme("Blue");
  }
  void SetUp() override {
    useSystemDialogs();
    dialogSeam().dictionary = runDictionaryDialog;
    proSettings = ProSettings{};
    proSettings.UpdateURL = "https://yangilanish.dokvela.uz/releases/Dokvela.exe";
    for (int i = 0; i < 9; ++i)
      proSettings.Rules.push_back({"Toshkent" + std::to_string(i), "Тошкент" + std::to_string(i), "Tashkilot / joy"});
    proSettings.History = {
        {"C:\\Users\\Foydalanuvchi\\Hujjatlar\\Yillik hisobot 2025 — moliya bo‘limi uchun.docx", "Transliteratsiya",
         "2025-01-31 09:05"},
        {"C:\\Users\\Foydalanuvchi\\Rasmlar\\pasport.jpg", "Rasm → PDF", "2025-01-30 18:41"},
        {"D:\\Arxiv\\shartnoma.pdf", "PDF tahrirlangan", "2025-01-29 11:00"}};
    appSettings = defaultSettings();
    appSettings.LaunchAtWindowsStartup = true;
    copyRuntimeSettings();
    currentPage = Page::Settings;
    hoverID = 0;
    mousePos = {-1, -1};
  }
  void TearDown() override { resetModalOpen = false; }

  // The frame as the next paint draws it, at the window's client size.
  struct Frame {
    HDC dc{};
    HBITMAP bmp{};
    HGDIOBJ old{};
    Frame(int w, int h) {
      HDC screen = GetDC(nullptr);
      dc = CreateCompatibleDC(screen);
      bmp = CreateCompatibleBitmap(screen, w, h);
      ReleaseDC(nullptr, screen);
      old = SelectObject(dc, bmp);
    }
    ~Frame() {
      SelectObject(dc, old);
      DeleteObject(bmp);
      DeleteDC(dc);
    }
  };
  static void size(int w, int h) {
    SetWindowPos(hwndMain, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE);
    RECT rc;
    GetClientRect(hwndMain, &rc);
    clientWidth = rc.right;
    clientHeight = rc.bottom;
  }
  // Paints the page and writes it; returns the pixel at (px, py).
  static COLORREF shoot(const std::string& name, int px = 0, int py = 0) {
    Frame f(clientWidth, clientHeight);
    drawBackground(f.dc);
    drawMain(f.dc);
    EXPECT_TRUE(writeBMP24(screenshotPath(name), capturePicture(f.dc, 0, 0, clientWidth, clientHeight)));
    return GetPixel(f.dc, px, py);
  }
};
}  // namespace

TEST_F(SettingsPaint, EveryTabAndTheResetDialogInThreeLooks) {
  size(1400, 900);
  for (const char* look : {"Light", "Dark", "Blue"}) {
    applyTheme(look);
    for (int tab = 0; tab < 5; ++tab) {
      settingsTab = tab;
      const Rect pg = frameGeometry(clientWidth, clientHeight).page;
      const Rect t = settingsTabRect(tab, pg.X, pg.Y, pg.W);
      // A point of the active tab's fill, left of its label.
      const COLORREF fill = shoot(std::string("settings-tab") + std::to_string(tab) + "-" + look, t.X + 4, t.Y + 22);
      EXPECT_EQ(fill, themeSurface(settingsTabs[size_t(tab)].accent)) << look << " tab " << tab;
    }
    settingsTab = 0;
    resetModalOpen = true;
    const Rect pg = frameGeometry(clientWidth, clientHeight).page;
    const ResetModalLayout m = resetModalLayout(pg.X, pg.Y, pg.W, pg.H);
    const COLORREF veil = shoot(std::string("settings-reset-") + look, pg.X + 3, pg.Y + 3);
    EXPECT_EQ(veil, themeSurface(rgb(238, 243, 251))) << "the dialog's backdrop covers the page: " << look;
    EXPECT_EQ(resetConfirmRect, m.confirm);
    resetModalOpen = false;
  }
  // The compact layout at the smallest window, scrolled to the end.
  applyTheme("Blue");
  size(1050, 700);
  settingsTab = 0;
  settingsScroll = 0;
  shoot("settings-tab0-compact-top");
  settingsScroll = 1000;
  shoot("settings-tab0-compact-end");
  EXPECT_GT(settingsScrollMax, 0);
  EXPECT_EQ(settingsScroll, settingsScrollMax) << "lowered to the largest offset";
  settingsTab = 1;
  shoot("settings-tab1-compact");
  settingsTab = 2;
  shoot("settings-tab2-compact");
  size(1400, 900);
}

// The dictionary list's pager: a button that cannot turn the page is drawn disabled and takes no
// click, in every look; one that can is live.
TEST_F(SettingsPaint, APagerButtonThatCannotTurnIsDisabled) {
  size(1400, 900);
  settingsTab = 1;
  auto hasAction = [](const Rect& r) {
    return std::any_of(proActions.begin(), proActions.end(), [&](const proAction& a) { return a.r == r; });
  };
  struct Case {
    size_t rules;
    int page;
    bool back, forward;
  } cases[] = {{2, 0, false, false}, {40, 0, false, true}, {40, 100, true, false}};
  for (const char* look : {"Light", "Dark", "Blue"}) {
    applyTheme(look);
    for (const Case& c : cases) {
      proSettings.Rules.resize(c.rules, {"Toshkent", "Тошкент", "Tashkilot / joy"});
      rulesPage = c.page;
      const Rect pg = frameGeometry(clientWidth, clientHeight).page;
      const Rect b = settingsBodyRect(pg.X, pg.Y, pg.W, pg.H);
      const SmartTabLayout l = smartTabLayout(b.X, b.Y, b.W, b.H, c.rules, c.page);
      const COLORREF back = shoot(std::string("settings-tab1-pager-") + std::to_string(c.rules) + "-" + look,
                                  l.prev.X + l.prev.W / 2, l.prev.Y);
      EXPECT_EQ(hasAction(l.prev), c.back) << look << " " << c.rules;
      EXPECT_EQ(hasAction(l.next), c.forward) << look << " " << c.rules;
      const Color disabled = themeSurface(actionButtonLook(0, false, false, false).border);
      EXPECT_EQ(back == disabled, !c.back) << look << " " << c.rules;
    }
  }
  applyTheme("Blue");
}

namespace {
// What the screen shows of the rectangle.
Picture onScreen(const RECT& r) {
  HDC screen = GetDC(nullptr);
  Picture p = capturePicture(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  return p;
}

// Expects the card's colour, not a frame the combo box draws itself, in a picture of the screen
// at the middle of the combo box's top, bottom and left, as deep as its frames reach.
void expectNoComboFrame(const Picture& shown, COLORREF card, const std::string& when) {
  auto at = [&shown](int x, int y) {
    const size_t k = (size_t(y) * size_t(shown.width) + size_t(x)) * 4;
    return RGB(shown.rgba[k], shown.rgba[k + 1], shown.rgba[k + 2]);
  };
  ASSERT_GT(shown.width, 8);
  ASSERT_GT(shown.height, 8);
  const int e = GetSystemMetrics(SM_CXEDGE) + 1, w = shown.width, h = shown.height;
  for (int d = 0; d < e; ++d) {
    EXPECT_EQ(at(w / 2, d), card) << when << ": the combo box's top, " << d << " px in";
    EXPECT_EQ(at(w / 2, h - 1 - d), card) << when << ": its bottom, " << d << " px in";
    EXPECT_EQ(at(d, h / 2), card) << when << ": its left, " << d << " px in";
  }
}

// Puts every window that has painted on the screen: Wine does so when the thread waits for
// input (here with no wait), and in a long paint after a while, whatever it holds then.
void showPainted() { MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0); }

// The dialog's procedure, and what the screen showed of the combo box while it painted.
WNDPROC dictionaryDialogProc = nullptr;
Picture shownWhilePainting;
// When the combo box asks for its colours, it has drawn its own frame wherever it draws it.
LRESULT CALLBACK watchingComboPaint(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const bool colours = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORLISTBOX;
  if (colours && HWND(lp) == hwndDictionaryFields[2] && shownWhilePainting.rgba.empty()) {
    showPainted();
    RECT cw{};
    GetWindowRect(HWND(lp), &cw);
    shownWhilePainting = onScreen(cw);
  }
  return CallWindowProcW(dictionaryDialogProc, hwnd, msg, wp, lp);
}
}  // namespace

TEST_F(SettingsPaint, DictionaryDialogInThreeLooks) {
  size(1400, 900);
  for (const char* look : {"Light", "Dark", "Blue"}) {
    applyTheme(look);
    COLORREF card = 0;
    UIScript script([&](int step) {
      if (!hwndDictionary) return true;
      if (step < 5) {  // the list box paints its selection late
        SetWindowTextW(hwndDictionaryFields[0], L"O‘zbekiston & Co");
        RedrawWindow(hwndDictionary, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return true;
      }
      HWND combo = hwndDictionaryFields[2];
      shownWhilePainting = {};
      dictionaryDialogProc =
          WNDPROC(SetWindowLongPtrW(hwndDictionary, GWLP_WNDPROC, LONG_PTR(watchingComboPaint)));
      SendMessageW(hwndDictionary, WM_MOUSEMOVE, 0, MAKELPARAM(400, 390));  // Save hovered
      RedrawWindow(hwndDictionary, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      SetWindowLongPtrW(hwndDictionary, GWLP_WNDPROC, LONG_PTR(dictionaryDialogProc));
      showPainted();
      RECT wr, cw;
      GetWindowRect(hwndDictionary, &wr);
      GetWindowRect(combo, &cw);
      EXPECT_TRUE(writeBMP24(screenshotPath(std::string("dictionary-") + look), onScreen(wr)));
      HDC dc = GetDC(hwndDictionary);
      card = GetPixel(dc, 300, 30);
      ReleaseDC(hwndDictionary, dc);
      // Around the category's text the card shows on the screen, once painted and while the
      // combo box paints (then the screen still shows its last whole picture).
      expectNoComboFrame(onScreen(cw), card, std::string(look) + ", painted");
      expectNoComboFrame(shownWhilePainting, card, std::string(look) + ", while it paints");
      PostMessageW(hwndDictionary, WM_CLOSE, 0, 0);
      return false;
    });
    promptDictionaryFields("Istisno lug‘ati", "", "Ўзбекистон", "Shahar");
    EXPECT_EQ(card, themeSurface(colorWhite)) << look;
  }
  applyTheme("Blue");
}
