/*
 * Sets every module's hooks to their Windows implementations, once at start-up. wireModules
 * installs the window seam and the system dialogs first. It then sets the dictionary dialog, the
 * clipboard and the Windows integration. Last come the grouped wirings, in a fixed order: core,
 * text page, OCR, PDF previews and self-update. The text page hooks look up hwndTextInput and
 * hwndTextOutput only when they are called, so the wiring can run before those controls exist.
 * wireSelfUpdate alone reads a setting's value at wiring time, the update address from the
 * endpoint settings.
 */
#include "core/wiring_win.h"

#include <windows.h>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/url.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/dialogs_win.h"
#include "core/shared/history.h"
#include "core/shared/integration_queue.h"
#include "core/shared/integration_queue_win.h"
#include "core/shared/messages.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shortcuts.h"
#include "core/update.h"
#include "core/update_fetch.h"
#include "core/update_win.h"
#include "core/window_seam_win.h"
#include "core/shared/window_state.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"
#include "core/shared/wording.h"
#include "editor/analysis.h"
#include "paint/links.h"
#include "editor/model.h"
#include "paint/settings_page.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "pdf/previews.h"
#include "pdf/previews_win.h"
#include "pdf/workers.h"
#include "text/check.h"
#include "text/check_win.h"
#include "text/clipboard.h"
#include "text/clipboard_win.h"
#include "text/dictionary_win.h"
#include "text/docservice.h"
#include "text/filejob.h"
#include "text/ocr.h"
#include "text/ocr_win.h"
#include "text/stores.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

namespace {

// The shared helpers, the settings and the work controller.
void wireCore() {
  settingsHooks().applyWindowsStartup = applyWindowsStartup;
  integrationLock() = sessionIntegrationLock;
  // Only the error is shown; the hook gives nothing back to the settings code.
  settingsHooks().historyNotSaved = [](const Error& e) { showError(e); };
  settingsPageHooks().setExplorer = setExplorer;
  settingsPageHooks().checkPath = statPath;
  linkHooks().open = openExternalURL;
  // The result of starting the folder tool is discarded, so a failed start is not reported.
  resultHooks().startExplorer = [](const std::vector<std::string>& args) {
    (void)startDetached(windowsFolderTool("explorer.exe"), args, false);
  };
  // The whole hook set is assigned, so any member not named here is value-initialised.
  workHooks() = {.stopText = stopText, .stopCheck = stopCheck};
}

// The text page: its two edit controls, and the checks built on the page.
void wireTextPage() {
  // Each lambda reads the handle when it is called: controlsExist reports false until the input
  // control is created, and the others act on whichever control exists then.
  textHooks() = {
      .controlsExist = [] { return hwndTextInput != nullptr; },
      .inputText = [] { return windowString(hwndTextInput); },
      .outputText = [] { return windowString(hwndTextOutput); },
      .setInput = [](std::string_view t) { setWindowString(hwndTextInput, t); },
      .setOutput = [](std::string_view t) { setWindowString(hwndTextOutput, t); },
  };
  checkHooks() = {
      .input = [] { return windowString(hwndTextInput); },
      .output = [] { return windowString(hwndTextOutput); },
      .setOutput = [](const std::string& t) { setWindowString(hwndTextOutput, t); },
      .replaceInput = [](const std::string& t) { return replaceEditText(hwndTextInput, t); },
      .stopConversion =
          [] {
            // textCancel may be empty when no conversion runs. The debounce timer is killed as
            // well, so a pending keystroke cannot start a fresh conversion after the stop.
            if (textCancel) textCancel();
            killWindowTimer(timerTextDebounce);
          },
      .scheduleText = scheduleText,
      .saveDraft = saveDraft,
      .armDraftTimer = armDraftTimer,
  };
}

// The OCR tool's result box, and the text page's input that "Matn oynasiga" fills.
void wireOCR() {
  ocrHooks() = {
      .setOutput = setOCROutput,
      .fitTextInput =
          [](size_t units) {
            // EM_SETLIMITTEXT sets the input's limit to the given number of units, so the text put
            // there is not cut at the control's current limit. It is skipped while the control
            // does not exist.
            if (hwndTextInput) SendMessageW(hwndTextInput, EM_SETLIMITTEXT, WPARAM(units), 0);
          },
  };
}

// The page thumbnails: Windows bitmaps, shown by the merge list and the editor.
void wirePDFPreviews() { usePDFPreviewBitmaps(); }

// Self-update: the running executable, starting and waiting for processes, the update address
// setting (read here, after the endpoint settings and before professional.json) and the update
// tab's state and buttons.
void wireSelfUpdate() {
  updateHooks() = {
      .exePath = runningExePath,
      .processId = [] { return static_cast<uint32_t>(GetCurrentProcessId()); },
      .start = [](const std::string& program,
                  const std::vector<std::string>& args) { return startDetached(program, args, false); },
      .waitForExit = waitForProcessExit,
  };
  // Read once, when this runs, with surrounding ASCII whitespace trimmed from the configured
  // address.
  updateAddressSetting = std::string(asciiTrim(endpoint(updateURLKey)));
  auto& page = settingsPageHooks();
  // Busy state and path are read on each call, so the settings page sees their current values.
  page.updateBusy = [] { return updateBusy; };
  page.updatePath = [] { return updatePath; };
  page.updateStatus = updateTabStatus;
  page.checkUpdate = checkUpdate;
  page.downloadUpdate = downloadUpdate;
}

}  // namespace

void wireModules() {
  installWindowSeam();
  useSystemDialogs();
  // Only the dictionary member is set, on the seam that useSystemDialogs has just installed.
  dialogSeam().dictionary = runDictionaryDialog;
  // The clipboard and integration hook sets are replaced whole by the system versions.
  clipboardHooks() = systemClipboard();
  winIntegrationHooks() = systemWinIntegration();
  wireCore();
  wireTextPage();
  wireOCR();
  wirePDFPreviews();
  wireSelfUpdate();
}
