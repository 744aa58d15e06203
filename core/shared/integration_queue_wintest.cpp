// The lock of the registry switches against another process of the session that holds its name
// (a name_holder_standin): each change waits its bound and ends in the switch's failure box.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/shared/dialogs.h"
#include "core/shared/integration_queue.h"
#include "core/shared/integration_queue_win.h"
#include "core/shared/integration_switches.h"
#include "core/shared/settings.h"
#include "tests/fake_window.h"
#include "tests/name_holder_win.h"
#include "tests/test_env.h"

namespace {
constexpr std::chrono::milliseconds loweredWait{300};
}  // namespace

// The start-up check and a click, on the queue's thread and (no thread to be had) on the UI
// thread: while the name is held, no registry run starts, the box comes and the switch stops
// working; once the holder let go, the next click runs.
TEST(IntegrationLockOnWine, ANameHeldByAnotherProcessEndsInTheSwitchsBox) {
  ScopedConfigFolder config;
  HeldName holder(L"Local\\Dokvela-registry-switches");
  ASSERT_TRUE(holder.held());
  // The queue's bound, lowered (a wait after one in vain only tries).
  integrationLock() = [](std::chrono::milliseconds wait) { return sessionIntegrationLock(std::min(wait, loweredWait)); };
  struct Case {
    RegistrySwitch which;
    bool click, threads;
  };
  const Case cases[] = {{RegistrySwitch::Explorer, false, true},
                        {RegistrySwitch::Startup, false, true},
                        {RegistrySwitch::Explorer, true, false},
                        {RegistrySwitch::Startup, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.which == RegistrySwitch::Explorer ? "verbs" : "Run entry") +
                 (c.click ? ", click" : ", start-up") + (c.threads ? "" : ", on the UI thread"));
    FakeWindow window;
    window.noThreads = !c.threads;
    std::vector<std::string> boxes;
    ScopedDialogSeam seam({.messageBox = [&](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    }});
    int runs = 0;
    const auto started = std::chrono::steady_clock::now();
    if (c.click) {
      toggleRegistrySwitch(c.which, [&](bool) { ++runs; return Status(); });
    } else {
      checkRegistrySwitchAtStartup(c.which, [&](bool) { ++runs; return Status(); });
    }
    // The queue's thread is this one (the fake window's background tasks). The bound only ends a
    // change that never ends.
    for (int i = 0; i < 600 && boxes.empty(); ++i) {
      window.settle();
      if (boxes.empty()) Sleep(100);
    }
    std::printf("box after %.2f s (bound %lld ms)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                static_cast<long long>(loweredWait.count()));
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(integrationLockBusy), std::string::npos) << boxes[0];
    if (c.which == RegistrySwitch::Startup) EXPECT_TRUE(boxes[0].starts_with(startupChangeFailed)) << boxes[0];
    EXPECT_FALSE(switchChanging(c.which)) << "the switch takes clicks again";
  }

  ASSERT_TRUE(holder.letGo());
  FakeWindow window;
  window.noThreads = true;  // the change runs at once, on this thread
  bool ran = false;
  toggleRegistrySwitch(RegistrySwitch::Startup, [&](bool) { ran = true; return Status(); });
  window.settle();
  integrationLock() = nullptr;
  EXPECT_TRUE(ran) << "the lock is this copy's once the holder let go";
  appSettings = defaultSettings();
  proSettings = ProSettings{};
}
