/*
 * Keeps the two registry switches' stored values in step with changes run through the shared
 * switch queue. A click works out the opposite of the stored value, queues the caller's change,
 * and stores and saves that value only when the change succeeded and no later change superseded
 * it. A start-up check reads the file when its change runs and passes that value to the caller,
 * storing nothing. Failures and save errors are shown through UI tasks posted from the change's
 * end.
 */
#include "core/shared/integration_switches.h"

#include <utility>

#include "core/base/uitask.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/integration_queue.h"
#include "core/shared/settings.h"

namespace {
// Explorer maps to the professional settings; every other switch maps to the start-with-Windows
// flag. The reference lets store write in place.
bool& storedValue(RegistrySwitch s) {
  return s == RegistrySwitch::Explorer ? proSettings.Explorer : appSettings.LaunchAtWindowsStartup;
}

// The box comes once the change has let go of the lock that every copy shares.
void tellLater(std::function<void()> box) { postUITask(std::move(box)); }

void tellFailure(RegistrySwitch s, const Error& e) {
  if (s == RegistrySwitch::Explorer) {
    tellLater([e] { showError(e); });
  } else {
    // Only the Run entry's error gets the startupChangeFailed heading; the verbs' error is shown
    // unchanged.
    tellLater([e = headedError(startupChangeFailed, "", e)] { showError(e); });
  }
}

void store(RegistrySwitch s, bool value) {
  storedValue(s) = value;
  // The value is set in memory before the save, and each switch saves only its own file.
  const Status saved = s == RegistrySwitch::Explorer ? savePro() : saveSettings();
  if (!saved) tellLater([e = wrapPrefixed(settingsNotSavedText, "", saved.error())] { showError(e); });
}

// The switch as its file holds it now; fallback when the file cannot be read as settings.
bool storedOnDisk(RegistrySwitch s, const std::string& path, bool fallback) {
  if (s == RegistrySwitch::Explorer) {
    const auto pro = readProFile(path);
    return pro ? pro->Explorer : fallback;
  }
  const auto app = readSettingsFile(path);
  return app ? app->LaunchAtWindowsStartup : fallback;
}
}  // namespace

void toggleRegistrySwitch(RegistrySwitch s, std::function<Status(bool enable)> set) {
  if (switchChanging(s)) return;  // its runs go: the switch answers when they end
  // The target is fixed when queued. If a reset supersedes this change, the end stores nothing, so
  // the reset's value stays.
  const bool want = !storedValue(s);
  queueSwitchChange(s, want, [set = std::move(set), want] { return set(want); },
                    [s, want](const Status& r, bool superseded) {
                      if (superseded) return;
                      if (!r) return tellFailure(s, r.error());
                      store(s, want);
                    });
}

void checkRegistrySwitchAtStartup(RegistrySwitch s, std::function<Status(bool stored)> bring) {
  const bool mine = storedValue(s);
  const std::string path = s == RegistrySwitch::Explorer ? proPath() : settingsPath();
  queueSwitchChange(s, mine, [s, path, mine, bring = std::move(bring)] { return bring(storedOnDisk(s, path, mine)); },
                    [s](const Status& r, bool superseded) {
                      // A superseded start-up check shows no failure, and neither branch touches
                      // the stored value.
                      if (!r && !superseded) tellFailure(s, r.error());
                    });
}
