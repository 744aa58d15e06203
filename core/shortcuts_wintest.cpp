// The shortcuts under Wine: real WM_KEYDOWN messages through the program's message loop, with
// the modifier keys set in the thread's keyboard state.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/utf_win.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/startup_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "tests/main_window_win.h"
#include "tests/test_env.h"
#include "text/workspace_win.h"

namespace {

class ShortcutLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_TRUE(ensureTestMainWindow());
  }
  void SetUp() override {
    currentPage = Page::Home;
    pdfTool = PDFTool::Images;
    converting = pdfBusy = false;
  }
  void TearDown() override {
    setModifiers(false, false, false);
    currentPage = Page::Home;
  }

  static void setModifiers(bool ctrl, bool shift, bool alt) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    const auto set = [&](int vk, bool down) { keys[vk] = down ? 0x80 : 0; };
    set(VK_CONTROL, ctrl), set(VK_LCONTROL, ctrl), set(VK_SHIFT, shift), set(VK_LSHIFT, shift);
    set(VK_MENU, alt), set(VK_RMENU, alt);
    SetKeyboardState(keys);
  }
  // Posts the key press to the window, then the end of the loop, and runs the loop.
  static void press(HWND to, int vk, bool ctrl, bool shift = false, bool alt = false) {
    setModifiers(ctrl, shift, alt);
    PostMessageW(to, WM_KEYDOWN, WPARAM(vk), 1);
    PostQuitMessage(0);
    runMessageLoop();
  }

  std::vector<FileDialogRequest> dialogs;
  ScopedDialogSeam seam{DialogSeam{.fileDialog = [this](const FileDialogRequest& r) {
    dialogs.push_back(r);
    return FileDialogReply{};  // cancelled
  }}};
};

TEST_F(ShortcutLoop, PageSwitchesAndOpenThroughTheLoop) {
  press(hwndMain, 'T', true);
  EXPECT_EQ(currentPage, Page::Text);
  press(hwndMain, VK_F1, true);
  EXPECT_EQ(currentPage, Page::Help);
  press(hwndMain, 'P', true);  // Ctrl+P without Shift is no shortcut
  EXPECT_EQ(currentPage, Page::Help);
  press(hwndMain, 'P', true, true);
  EXPECT_EQ(currentPage, Page::PDF);

  currentPage = Page::Settings;
  press(hwndMain, 'O', true);
  EXPECT_EQ(currentPage, Page::Home);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(dialogs[0].save);

  // While a PDF job runs, Ctrl+O is taken and does nothing; Ctrl+T still switches.
  pdfBusy = true;
  press(hwndMain, 'O', true);
  EXPECT_EQ(dialogs.size(), 1u);
  press(hwndMain, 'T', true);
  EXPECT_EQ(currentPage, Page::Text);
  pdfBusy = false;
}

// AltGr is Ctrl+Alt: on the text page it types, and none of the Ctrl shortcuts act.
TEST_F(ShortcutLoop, AltGrNeverOpensSavesOrSwitches) {
  currentPage = Page::Text;
  for (int vk : {'O', 'S', 'T', 'A', 'Z'}) press(hwndTextInput ? hwndTextInput : hwndMain, vk, true, false, true);
  press(hwndMain, 'P', true, true, true);
  EXPECT_EQ(currentPage, Page::Text);
  EXPECT_TRUE(dialogs.empty());
  // The same keys with Alt up act.
  press(hwndMain, 'O', true);
  EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
