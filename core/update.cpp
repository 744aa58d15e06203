/*
 * Runs the update tab's work on the UI thread. checkUpdate marks a check busy, drops any kept
 * download and runs runUpdateCheck on a background task. That task's result always comes back
 * through postUITask to finishUpdateCheck, which is the only place that clears updateBusy and
 * records a differing build in updatePath and updateHash. downloadUpdate re-reads and re-verifies
 * that kept file, copies the running executable beside it as the helper, starts the helper with
 * updateHelperArgs and then posts a close message to the window. The executable path, process id,
 * program start and update source all come from updateHooks(); when a hook is empty, the code
 * falls back to an error, zero or defaultUpdateSource().
 */
#include "core/update.h"

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/uitask.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"

namespace {

constexpr uint32_t wmClose = 0x0010;  // WM_CLOSE

// A source hook installed by tests or the platform wiring wins; without one, the settings and the
// endpoint table decide.
UpdateSource currentSource() {
  const auto& f = updateHooks().source;
  return f ? f() : defaultUpdateSource();
}

// An empty hook becomes a failure rather than a guess, so a check or an install stops with this
// error instead of reading some other file.
Result<std::string> runningExePath() {
  const auto& f = updateHooks().exePath;
  if (!f) return fail("dastur yo‘lini aniqlab bo‘lmadi");
  return f();
}

// The folder is removed while updatePath still names it, and the hash is cleared along with the
// path, so downloadUpdate never pairs an old digest with a new file.
void forgetKeptDownload() {
  removeUpdateFolder(updatePath);
  updatePath.clear();
  updateHash.clear();
}

}  // namespace

UpdateHooks& updateHooks() {
  static UpdateHooks hooks;
  return hooks;
}

UpdateSource defaultUpdateSource() {
  UpdateSource s;
  s.URL = std::string(asciiTrim(proSettings.UpdateURL));
  s.PublicKey = endpoint(updatePublicKeyKey);
  s.TempDir = userTempDir();
  return s;
}

std::string updateTabStatus() {
  if (!updateStatus.empty()) return updateStatus;
  // The address is trimmed before the test, so a setting of " " counts as no address and shows the
  // not-configured text.
  return std::string(asciiTrim(proSettings.UpdateURL).empty() ? updateNotConfiguredText : updateReadyText);
}

void checkUpdate(bool atStartup) {
  // A second click while a check runs does nothing; only finishUpdateCheck clears this flag.
  if (updateBusy) return;
  UpdateSource source = currentSource();
  if (source.URL.empty()) {  // this build has no update address: nothing to download
    updateStatus = std::string(updateFailedPrefix) + std::string(updateNotConfiguredError);
    repaintWindow();
    return;
  }
  updateBusy = true;
  // The previous differing download is discarded at once, so a check that then fails leaves
  // nothing for the install button.
  if (!updatePath.empty()) forgetKeptDownload();
  updateStatus = std::string(updateCheckingText);
  repaintWindow();
  // The source is moved into the task, so the background thread works on its own copy and touches
  // no tab state. Both the work and the error handler end in finishUpdateCheck on the UI thread,
  // so updateBusy is cleared even when the work throws or never starts.
  runWork(
      [source = std::move(source), atStartup] {
        UpdateCheckResult result = runUpdateCheck(source, atStartup);
        postUITask([result = std::move(result)] { finishUpdateCheck(result); });
      },
      // It threw or never started: the check fails with the error's own wording.
      [atStartup](const Error& err) {
        // Download is empty here, so finishUpdateCheck's removeUpdateFolder call returns at once
        // for its empty path.
        postUITask([result = UpdateCheckResult{err, false, {}, atStartup}] { finishUpdateCheck(result); });
      });
}

void checkUpdateAtStartup() {
  if (proSettings.AutoUpdate && !asciiTrim(proSettings.UpdateURL).empty()) checkUpdate(true);
}

UpdateCheckResult runUpdateCheck(const UpdateSource& source, bool atStartup) {
  UpdateCheckResult result;
  result.AtStartup = atStartup;
  // Folders of earlier checks that were never installed or cleaned up (a closed program, a
  // crash) would pile up in the temporary folder.
  removeStaleUpdateFolders(source.TempDir);
  auto download = fetchDirectProgram(source);
  if (!download) {
    result.Err = download.error();
    return result;
  }
  // Stored before the running program is read, so a failure to read it still lets
  // finishUpdateCheck remove the downloaded folder through Download.Path.
  result.Download = *download;
  auto exe = runningExePath();
  auto running = exe ? readFile(*exe) : Result<std::string>(fail(exe.error()));
  if (!running) {
    result.Err = running.error();
    return result;
  }
  // Whole-content digests decide: a rebuilt file with the same version number still counts as
  // different. Both sides are lower-case hexadecimal, so plain string equality is enough.
  result.Same = sha256Hex(*running) == download->Hash;
  return result;
}

void finishUpdateCheck(const UpdateCheckResult& result) {
  updateBusy = false;
  if (result.Err) {
    removeUpdateFolder(result.Download.Path);
    updateStatus = std::string(updateFailedPrefix) + result.Err->message();
  } else if (result.Same) {
    removeUpdateFolder(result.Download.Path);
    updateStatus = std::string(updateSameText);
  } else {
    // Only one download is kept: an earlier kept folder that differs from the new one is removed
    // before the new path replaces it.
    if (!updatePath.empty() && updatePath != result.Download.Path) removeUpdateFolder(updatePath);
    updatePath = result.Download.Path;
    updateHash = result.Download.Hash;
    updateStatus = std::string(updateDifferentText);
    // Only a start-up check shows a box; a check from the button reports through the status line
    // alone.
    if (result.AtStartup) messageBox(dialogCaption, updateDifferentBox, mbIconInformation);
  }
  repaintWindow();
}

std::vector<std::string> updateHelperArgs(const std::string& download, const std::string& target, uint32_t pid,
                                          const std::string& digest) {
  return {std::string(applyUpdateArg), download, target, std::to_string(pid), digest};
}

void downloadUpdate() {
  // With no kept download, or with a check under way that may replace it, the button does nothing
  // and shows nothing.
  if (updateBusy || updatePath.empty()) return;
  if (converting || pdfBusy) {
    showError(Error{std::string(updateBusyJobText)});
    return;
  }
  if (!confirm(updateConfirmText)) return;
  // The kept file may have changed since the check; the program stays open when it has.
  auto kept = readFile(updatePath);
  if (!kept) {
    showError(kept.error());
    return;
  }
  // A missing signature is passed as an empty string, which verifyKeptDownload refuses in the same
  // way as a changed file.
  auto signature = readFile(updatePath + ".sig", 4096);
  if (auto ok = verifyKeptDownload(*kept, signature ? *signature : "", updateHash, currentSource().PublicKey); !ok) {
    showError(ok.error());
    return;
  }
  auto exe = runningExePath();
  auto program = exe ? readFile(*exe) : Result<std::string>(fail(exe.error()));
  if (!program) {
    showError(program.error());
    return;
  }
  // The helper is written into the download's own DokvelaUpdate- folder, so removing that folder
  // later removes the helper too.
  const std::string helper = pathString(toPath(pathFolder(updatePath)) / toPath(updateHelperName));
  if (auto ok = writeFile(helper, *program); !ok) {
    showError(ok.error());
    return;
  }
  const auto& pid = updateHooks().processId;
  // Without a processId hook the helper receives pid 0.
  auto args = updateHelperArgs(updatePath, *exe, pid ? pid() : 0, updateHash);
  const auto& start = updateHooks().start;
  Status started = start ? start(helper, args) : Status(fail(helper + " ishga tushmadi"));
  if (!started) {
    showError(started.error());
    return;
  }
  // The window is asked to close only after the helper has started; the helper waits for this
  // process to exit before it touches the executable.
  postWindowMessage(wmClose);
}
