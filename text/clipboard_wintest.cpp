// The claim on the hotkeys that running copies share, against another process of the session
// that holds it as a running copy does (a name_holder_standin), on the program's main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/utf.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "tests/main_window_win.h"
#include "tests/name_holder_win.h"
#include "tests/test_env.h"
#include "tests/ui_script_win.h"
#include "text/clipboard.h"

namespace {
// Whether some window holds Ctrl+Alt+K: this test's own window cannot register it then.
bool ctrlAltKTaken() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const bool free = RegisterHotKey(probe, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'K');
  if (free) UnregisterHotKey(probe, 1);
  DestroyWindow(probe);
  return !free;
}
}  // namespace

// While another copy holds the claim, this copy registers nothing and says nothing; when that
// copy lets go, the window's timer takes the keys, the stored switch being on. With the switch
// stored off meanwhile (the other copy was switched off), the keys stay free.
TEST(HotkeysClaimOnWine, TheKeysPassOnWhenAnotherCopyLetsTheClaimGo) {
  ScopedConfigFolder config;
  ASSERT_TRUE(ensureTestMainWindow());
  std::vector<std::string> boxes;
  ScopedDialogSeam seam({.messageBox = [&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return 1;
  }});
  std::filesystem::create_directories(toPath(proPath()).parent_path());
  for (const bool storedOn : {true, false}) {
    SCOPED_TRACE(storedOn ? "stored on" : "stored off by the other copy");
    ASSERT_TRUE(writeFile(proPath(), R"({"hotkeys": true})"));
    loadPro();
    HeldName otherCopy(L"Local\\Dokvela-hotkeys");
    ASSERT_TRUE(otherCopy.held());
    applyHotkeys(proSettings.Hotkeys);
    EXPECT_FALSE(proSettings.Hotkeys);
    EXPECT_TRUE(proSettings.HotkeysWanted) << "the switch shows the stored setting";
    EXPECT_FALSE(ctrlAltKTaken()) << "no key while the other copy holds the claim";

    if (!storedOn) ASSERT_TRUE(writeFile(proPath(), R"({"hotkeys": false})"));
    ASSERT_TRUE(otherCopy.letGo());
    EXPECT_TRUE(pumpMessagesUntil([] { return proSettings.Hotkeys || !proSettings.HotkeysWanted; },
                                  std::chrono::seconds(60)));
    EXPECT_EQ(proSettings.Hotkeys, storedOn);
    EXPECT_EQ(proSettings.HotkeysWanted, storedOn);
    EXPECT_EQ(ctrlAltKTaken(), storedOn);
    applyHotkeys(false);
  }
  proSettings = ProSettings{};
  EXPECT_TRUE(boxes.empty()) << boxes[0];
}
