/*
 * Fills the hook tables that portable modules call with lambdas that reach the Win32 main window,
 * the message boxes and the program's global state. The tables are the window seam, the Explorer
 * action hooks, the PDF input hooks and several single hooks. connectCoreModules must run before
 * any module calls those hooks. The other three functions are later start-up steps that read
 * settings already loaded into appSettings, proSettings and the global variables.
 */
#include "core/connect_win.h"

#include <windows.h>

#include "core/dialogs.h"
#include "core/base/endpoints.h"
#include "core/base/protect.h"
#include "core/base/fs.h"
#include "core/base/window.h"
#include "core/history.h"
#include "core/settings_page.h"
#include "editor/model.h"
#include "core/results.h"
#include "core/settings.h"
#include "core/window_state.h"
#include "core/window_state_win.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"
#include "core/wording.h"
#include "paint/kit_win.h"
#include "pdf/inputs.h"
#include "pdf/inputs_hooks.h"
#include "pdf/services/pdfreply.h"
#include "text/services.h"
#include "text/stores.h"

namespace {
void connectExplorerActions() {
  auto& h = explorerActionHooks();
  // A failure of exists itself, such as denied access, reports the system message. A path that is
  // simply absent reports the fixed text. Both are prefixed with the path.
  h.checkPath = [](const std::string& path) -> Status {
    std::error_code ec;
    const bool there = std::filesystem::exists(toPath(path), ec);
    if (ec || !there) return fail(path + ": " + (ec ? ec.message() : "fayl topilmadi"));
    return {};
  };
  h.showError = [](const Error& e) { showError(e); };
  h.setPage = [](const std::string& page) { currentPage = page; };
  h.setDirection = [](const std::string& d) { direction = d; };
  h.setPDFTool = [](const std::string& tool) { pdfTool = tool; };
  h.addCompressFile = [](const std::string& path) {
    addUtilityPDFFiles(compressFiles, {path}, "Siqishni boshlash uchun tugmani bosing");
  };
  h.addImageFile = [](const std::string& path) { addImageFiles({path}); };
  h.addOfficeFile = [](const std::string& path) { addOfficeFiles({path}); };
  h.invalidate = [] { invalidate(); };
}

void connectPDFInputs() {
  pdfInputHooks.ShowInfo = [](const std::string& text) {
    messageBox(dialogCaption, text, mbIconInformation | mbTopmost);
  };
  pdfInputHooks.ShowError = [](const std::string& text) { messageBox(dialogCaption, text, mbIconError | mbTopmost); };
  pdfInputHooks.AddHistory = [](const std::string& path, const std::string& action) { addHistory(path, action); };
  pdfInputHooks.RememberLastFolder = [] { return appSettings.RememberLastFolder; };
  // The folder is written to disk on every change, not only at exit.
  pdfInputHooks.SaveLastFolder = [](const std::string& folder) {
    appSettings.LastFolder = folder;
    saveSettings();
  };
  pdfInputHooks.SetPDFStatus = [](const std::string& text, const std::string& kind) {
    pdfStatus = text;
    pdfStatusKind = kind;
  };
  // Step and progress are cleared together, so no stale percentage survives a new input list.
  pdfInputHooks.ResetPDFProgress = [] {
    pdfStep = 0;
    pdfProgress = 0;
  };
  pdfInputHooks.OfficePDFMode = [] { return officePDFMode; };
  pdfInputHooks.Invalidate = [] { invalidate(); };
}
}  // namespace

void connectCoreModules() {
  // Posts and repaints of portable code reach the main window.
  WindowSeam& seam = windowSeam();
  // Returns false when the window does not exist yet or PostMessageW fails, so callers can tell
  // that a message was dropped. The lParam is always 0.
  seam.post = [](uint32_t message, uintptr_t wParam) {
    HWND w = hwndMain;
    return w != nullptr && PostMessageW(w, message, WPARAM(wParam), 0) != 0;
  };
  seam.repaint = [] { invalidate(); };
  // Before the main window exists, timer requests are silently ignored.
  seam.setTimer = [](uintptr_t timer, unsigned ms) {
    if (hwndMain) SetTimer(hwndMain, timer, ms, nullptr);
  };
  seam.killTimer = [](uintptr_t timer) {
    if (hwndMain) KillTimer(hwndMain, timer);
  };
  (void)loadEndpointOverrides(pathString(toPath(settingsPath()).parent_path() / "endpoints.json"));
  installWinIntegrationSeam();
  applyWindowsStartupHook = applyWindowsStartup;
  // Explorer runs detached, and any failure to start it is discarded.
  startExplorerHook = [](const std::vector<std::string>& args) {
    (void)startDetached(windowsFolderTool("explorer.exe"), args, false);
  };
  pdfPageShownHook = [] { return currentPage == "pdf"; };
  settingsPageHooks().setEditorPDF = setEditorPDF;
  // Hosts are collected in the listed key order. A key whose endpoint root gives an empty host is
  // skipped, so unconfigured endpoints add nothing.
  wordingHostsHook = [] {
    std::vector<std::string> hosts;
    for (const char* key : {"spell.origin", "grammar.origin", "tavrexa.site_root"})
      if (auto h = addressParts(endpointRoot(key)).Host; !h.empty()) hosts.push_back(h);
    return hosts;
  };
  connectExplorerActions();
  connectPDFInputs();
}

void applyIntegrationAtStartup() {
  // Re-applies each saved choice, the Explorer verbs and then the Run entry, and passes each
  // returned status to showError.
  if (proSettings.Explorer) showError(setExplorer(true));
  if (appSettings.LaunchAtWindowsStartup) showError(applyWindowsStartup(true));
}

void runCommandLineAction() { handleExplorerArgs(processArguments()); }

void loadServiceSettings() {
  // The default token is placed in the defaults, so readEnhanced falls back on it.
  EnhancedSettings defaults;
  defaults.SpellToken = defaultSpellToken();
  enhancedSettings = readEnhanced(enhancedPath("services.dat"), defaults, protectSettings);
}
