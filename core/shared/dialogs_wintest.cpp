// The real message boxes and open dialogs under Wine, answered from inside their loops.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "core/shared/dialogs_win.h"
#include "core/base/strings.h"
#include "core/base/utf.h"
#include "core/shared/settings.h"
#include "paint/kit/kit_win.h"
#include "tests/test_env.h"
#include "tests/window_probe_win.h"
#include "tests/ui_script_win.h"

TEST(DialogsWin, MessageBoxShowsItsTextWithTheFlags) {
  // The seam passes the request on to the real box and keeps what it was asked.
  std::vector<MessageBoxRequest> asked;
  DialogSeam real = systemDialogs();
  ScopedDialogSeam scope({[&](const MessageBoxRequest& r) {
                            asked.push_back(r);
                            return real.messageBox(r);
                          },
                          real.fileDialog, real.prompt});
  std::string text;
  UIScript script(answerBox(IDOK, text));
  showError(Error{"Fayl topilmadi: hisobot.pdf"});
  EXPECT_EQ(text, "Fayl topilmadi: hisobot.pdf");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Dokvela");
  EXPECT_EQ(asked[0].flags, unsigned(MB_ICONERROR | MB_TOPMOST));
}

TEST(DialogsWin, ConfirmReturnsTheAnswer) {
  useSystemDialogs();
  for (int answer : {IDYES, IDNO}) {
    std::string text;
    UIScript script(answerBox(answer, text));
    EXPECT_EQ(confirm("Ro‘yxat tozalansinmi?"), answer == IDYES);
    EXPECT_EQ(text, "Ro‘yxat tozalansinmi?");
  }
}

TEST(DialogsWin, OpenDialogHasItsTitleAndCancelIsEmpty) {
  useSystemDialogs();
  bool seen = false;
  UIScript script([&](int) {
    HWND dlg = FindWindowW(nullptr, L"TXT faylini tanlang");
    if (!dlg) return true;
    seen = true;
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    return false;
  });
  EXPECT_EQ(chooseFile("txt"), "");
  EXPECT_TRUE(seen);
}

// With no remembered folder the open dialog starts in the user's Documents folder, never in
// the process's working folder; a remembered folder still comes first.
TEST(DialogsWin, OpenDialogStartsInDocumentsWithoutARememberedFolder) {
  useSystemDialogs();
  PWSTR known = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &known)));
  const std::string documents = fromUTF16(reinterpret_cast<const char16_t*>(known));
  CoTaskMemFree(known);
  TempDir remembered;
  const AppSettings saved = appSettings;
  struct Case {
    bool remember;
    std::string lastFolder, want;
  };
  for (const Case& c : {Case{true, "", documents}, Case{false, remembered.path(), documents},
                        Case{true, remembered.path(), remembered.path()}}) {
    appSettings.RememberLastFolder = c.remember;
    appSettings.LastFolder = c.lastFolder;
    std::string folder;
    UIScript script([&](int) {
      HWND dlg = FindWindowW(nullptr, L"TXT faylini tanlang");
      if (!dlg) return true;
      wchar_t buf[MAX_PATH] = {};
      if (SendMessageW(dlg, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(buf)) <= 0) return true;
      folder = fromUTF16(reinterpret_cast<const char16_t*>(buf));
      PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
      return false;
    });
    EXPECT_EQ(chooseFile("txt"), "");
    EXPECT_EQ(asciiLower(folder), asciiLower(c.want)) << c.lastFolder;
  }
  appSettings = saved;
}
