#include "core/shared/integration_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/settings_test_env.h"
#include "tests/fake_window.h"

namespace {
// The switches against a registry of one fake change function per switch, with the boxes shown.
class RegistrySwitches : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    settingsHooks().applyWindowsStartup = [this](bool on) { return run(on ? "add" : "delete"); };
  }
  Status run(const std::string& what) {
    runs.push_back(what);
    if (fails) return fail("exit status 1");
    return {};
  }
  std::function<Status(bool)> apply() {
    return [this](bool on) { return run(on ? "add" : "delete"); };
  }
  FakeWindow window;
  std::vector<std::string> runs;
  bool fails = false;
  std::vector<std::string> boxes;
  ScopedDialogSeam seam{{.messageBox = [this](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return 1;
  }}};
};
}  // namespace

// A reset while the start-up switch is turning on: the reset stores it off, the entry is removed
// after the change in progress, and that change's end saves nothing over the reset; the switch
// works until the removal ends.
TEST_F(RegistrySwitches, AResetDuringTheRunEntrysChangeWins) {
  toggleRegistrySwitch(RegistrySwitch::Startup, apply());
  EXPECT_EQ(startupChanging, std::optional<bool>(true));
  ASSERT_TRUE(resetSettingsToDefaults());
  EXPECT_EQ(startupChanging, std::optional<bool>(false)) << "the switch says it is being turned off";
  window.runBackgroundTasks();
  EXPECT_EQ(runs, (std::vector<std::string>{"add", "delete"})) << "the removal comes after the change in progress";
  window.runUITasks();
  EXPECT_FALSE(startupChanging);
  EXPECT_FALSE(appSettings.LaunchAtWindowsStartup);
  EXPECT_FALSE(decodeSettings(read(settingsPath())).LaunchAtWindowsStartup) << "the change's end saved nothing";
  EXPECT_TRUE(boxes.empty());

  // On and at rest: the reset removes it; off and at rest: nothing to remove.
  appSettings.LaunchAtWindowsStartup = true;
  runs.clear();
  ASSERT_TRUE(resetSettingsToDefaults());
  window.settle();
  EXPECT_EQ(runs, std::vector<std::string>{"delete"});
  ASSERT_TRUE(resetSettingsToDefaults());
  window.settle();
  EXPECT_EQ(runs, std::vector<std::string>{"delete"});
  EXPECT_FALSE(startupChanging);
}

// Each switch's failure has one box, whichever way its change came.
TEST_F(RegistrySwitches, EachSwitchsFailureHasOneBox) {
  fails = true;
  const std::string runEntryBox = std::string(startupChangeFailed) + "exit status 1";
  struct Case {
    RegistrySwitch s;
    bool atStartup;
    std::string box;
  };
  for (const Case& c : std::vector<Case>{{RegistrySwitch::Startup, false, runEntryBox},
                                         {RegistrySwitch::Startup, true, runEntryBox},
                                         {RegistrySwitch::Explorer, false, "exit status 1"},
                                         {RegistrySwitch::Explorer, true, "exit status 1"}}) {
    boxes.clear();
    proSettings.Explorer = appSettings.LaunchAtWindowsStartup = c.atStartup;
    if (c.atStartup) {
      checkRegistrySwitchAtStartup(c.s, apply());
    } else {
      toggleRegistrySwitch(c.s, apply());
    }
    window.settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
    EXPECT_EQ(proSettings.Explorer || appSettings.LaunchAtWindowsStartup, c.atStartup) << "the switch stays";
  }
}

// The start-up check brings the registry to the switch as its file holds it when the check runs,
// which another copy may have changed since this one read it; a file that cannot be read leaves
// this copy's value.
TEST_F(RegistrySwitches, TheStartUpCheckReadsTheStoredSwitchWhenItRuns) {
  struct Case {
    RegistrySwitch s;
    bool mine;
    const char* file;  // nullptr: none
    bool brought;
  };
  for (const Case& c : std::vector<Case>{{RegistrySwitch::Explorer, true, R"({"explorer": false})", false},
                                         {RegistrySwitch::Explorer, false, R"({"explorer": true})", true},
                                         {RegistrySwitch::Explorer, true, "{broken", true},
                                         {RegistrySwitch::Startup, true, R"({"launch_at_windows_startup": false})", false},
                                         {RegistrySwitch::Startup, false, nullptr, false}}) {
    proSettings.Explorer = appSettings.LaunchAtWindowsStartup = c.mine;
    const std::string path = c.s == RegistrySwitch::Explorer ? proPath() : settingsPath();
    std::filesystem::remove(toPath(path));
    std::optional<bool> brought;
    checkRegistrySwitchAtStartup(c.s, [&](bool stored) {
      brought = stored;
      return Status();
    });
    EXPECT_EQ(switchChanging(c.s), std::optional<bool>(c.mine));
    if (c.file) write(path, c.file);  // after the check was queued, before it runs
    window.settle();
    EXPECT_EQ(brought, std::optional<bool>(c.brought)) << (c.file ? c.file : "no file");
    EXPECT_FALSE(switchChanging(c.s));
    EXPECT_EQ(proSettings.Explorer || appSettings.LaunchAtWindowsStartup, c.mine) << "this copy's switch stays";
  }
  EXPECT_TRUE(boxes.empty());
}
