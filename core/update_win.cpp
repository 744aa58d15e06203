#include "core/update_win.h"

#include <windows.h>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/dialogs_win.h"
#include "core/settings.h"
#include "core/settings_page.h"
#include "core/update.h"
#include "core/wininteg_win.h"

namespace {

ProcessWait waitForExit(uint32_t pid, std::chrono::milliseconds limit) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return ProcessWait::NotOpened;
  const DWORD r = WaitForSingleObject(h, static_cast<DWORD>(limit.count()));
  CloseHandle(h);
  return r == WAIT_OBJECT_0 ? ProcessWait::Ended : ProcessWait::StillRunning;
}

}  // namespace

void installSelfUpdate() {
  auto& s = updateSeam();
  s.exePath = runningExePath;
  s.processId = [] { return static_cast<uint32_t>(GetCurrentProcessId()); };
  s.start = [](const std::string& program, const std::vector<std::string>& args) {
    return startDetached(program, args, false);
  };
  s.waitForExit = waitForExit;
  updateAddressSetting = std::string(asciiTrim(endpoint(updateURLKey)));
  // The update tab's state and buttons.
  auto& page = settingsPageHooks();
  page.updateBusy = [] { return updateBusy; };
  page.updatePath = [] { return updatePath; };
  page.updateStatus = [] { return updateStatus; };
  page.checkUpdate = checkUpdate;
  page.downloadUpdate = downloadUpdate;
}

bool runUpdateHelperAtStart() {
  const std::vector<std::string> args = processArguments();
  if (args.size() < 2 || args[1] != applyUpdateArg) return false;
  useSystemDialogs();
  (void)loadEndpointOverrides(pathString(toPath(settingsPath()).parent_path() / "endpoints.json"));
  installSelfUpdate();
  return runUpdateHelper(args);
}
