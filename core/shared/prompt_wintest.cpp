// Drives the real prompt window under Wine by posting keys from inside its loop.
#include <gtest/gtest.h>

#include "core/shared/dialogs_win.h"
#include "core/shared/prompt_win.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme_win.h"
#include "tests/ui_script_win.h"
#include "tests/window_probe_win.h"

namespace {
void setText(HWND h, const wchar_t* t) { SetWindowTextW(h, t); }

void setShift(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

class PromptWin : public ::testing::Test {
 protected:
  void SetUp() override {
    useSystemDialogs();
    applyTheme("Blue");
  }
  void TearDown() override { setShift(false); }
};
}  // namespace

TEST_F(PromptWin, EnterSavesTheTexts) {
  int opened = 0;
  UIScript script([&](int step) {
    if (!hwndPrompt) return true;
    ++opened;
    setText(promptEdits[0], L"Salom dunyo");
    setText(promptEdits[1], L"ўзбек");
    setShift(false);
    postKey(promptEdits[1], VK_RETURN);
    return false;
  });
  PromptResult r = promptEditorFields("Matnni tahrirlash", {"Yangi matn", "Asl matn"}, {"a", "b"});
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.values, (std::vector<std::string>{"Salom dunyo", "ўзбек"}));
  EXPECT_EQ(hwndPrompt, nullptr);
}

TEST_F(PromptWin, EscAndCloseBoxCancel) {
  for (bool esc : {true, false}) {
    UIScript script([&](int) {
      if (!hwndPrompt) return true;
      setText(promptEdits[0], L"o‘zgardi");
      if (esc) {
        postKey(promptEdits[0], VK_ESCAPE);
      } else {
        PostMessageW(hwndPrompt, WM_CLOSE, 0, 0);
      }
      return false;
    });
    PromptResult r = promptEditorFields("Tahrir", {"Matn"}, {"boshlang‘ich"});
    EXPECT_FALSE(r.accepted) << esc;
    EXPECT_TRUE(r.values.empty()) << esc;
  }
}

TEST_F(PromptWin, WindowLayoutInitialValuesAndDisabledOwner) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
  hwndMain = owner;
  bool ownerDisabled = false, nestedRefused = false;
  RECT outer{};
  std::vector<LONG> styles;
  std::vector<int> ids;
  std::string first, last;
  UIScript script([&](int) {
    if (!hwndPrompt) return true;
    GetWindowRect(hwndPrompt, &outer);
    ownerDisabled = !IsWindowEnabled(owner);
    for (HWND e : promptEdits) {
      styles.push_back(GetWindowLongW(e, GWL_STYLE));
      ids.push_back(GetDlgCtrlID(e));
    }
    first = windowText(promptEdits[0]);
    last = windowText(promptEdits[2]);
    // A second prompt while this one is open returns at once, and this one stays.
    HWND before = hwndPrompt;
    PromptResult nested = promptEditorFields("Ikkinchi", {"x"}, {});
    nestedRefused = !nested.accepted && hwndPrompt == before;
    postKey(promptEdits[0], VK_ESCAPE);
    return false;
  });
  promptEditorFields("Tahrir", {"Bir", "Ikki", "Uch"}, {"birinchi"});
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(nestedRefused);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(outer.right - outer.left, 560);
  EXPECT_EQ(outer.bottom - outer.top, 402);
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_TRUE(styles[0] & ES_MULTILINE);
  EXPECT_TRUE(styles[1] & ES_MULTILINE);
  EXPECT_FALSE(styles[2] & ES_MULTILINE);
  EXPECT_EQ(ids, (std::vector<int>{2000, 2001, 2002}));
  EXPECT_EQ(first, "birinchi");
  EXPECT_EQ(last, "");
  hwndMain = nullptr;
  DestroyWindow(owner);
}

TEST_F(PromptWin, ShiftEnterBreaksTheLineInsteadOfSaving) {
  bool stillOpen = false;
  std::string afterShiftEnter;
  UIScript script([&](int step) {
    if (!hwndPrompt) return true;
    HWND edit = promptEdits[0];
    if (step == 0) {
      SetFocus(edit);
      setText(edit, L"ab");
      SendMessageW(edit, EM_SETSEL, 1, 1);
      setShift(true);
      postKey(edit, VK_RETURN);
      return true;
    }
    if (step == 1) return true;  // let the key go through
    stillOpen = hwndPrompt != nullptr;
    afterShiftEnter = windowText(edit);
    setShift(false);
    postKey(edit, VK_RETURN);
    return false;
  });
  PromptResult r = promptEditorFields("Tahrir", {"Bir", "Ikki", "Uch"}, {});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(afterShiftEnter, "a\r\nb");
  EXPECT_TRUE(r.accepted);
  ASSERT_EQ(r.values.size(), 3u);
  EXPECT_EQ(r.values[0], "a\r\nb");
}

TEST_F(PromptWin, QuitMessageClosesThePromptAndIsPostedAgain) {
  UIScript script([&](int) {
    if (!hwndPrompt) return true;
    PostQuitMessage(7);
    return false;
  });
  PromptResult r = promptEditorFields("Tahrir", {"Matn"}, {"x"});
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(hwndPrompt, nullptr);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
}
