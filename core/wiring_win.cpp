#include "core/wiring_win.h"

#include <windows.h>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/url.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs_win.h"
#include "core/shared/history.h"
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
#include "pdf/inputs_hooks.h"
#include "pdf/previews.h"
#include "pdf/previews_win.h"
#include "pdf/services/pdfreply.h"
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
#include "text/translate.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

namespace {

// The shared helpers, the settings and the work controller.
void wireCore() {
  settingsHooks().applyWindowsStartup = applyWindowsStartup;
  settingsPageHooks().setExplorer = setExplorer;
  settingsPageHooks().checkPath = statPath;
  linkHooks().open = openExternalURL;
  resultHooks() = {
      .startExplorer =
          [](const std::vector<std::string>& args) {
            (void)startDetached(windowsFolderTool("explorer.exe"), args, false);
          },
      .pdfPageShown = [] { return currentPage == Page::PDF; },
  };
  wordingHooks().hosts = [] {
    std::vector<std::string> hosts;
    for (const char* key : {"spell.origin", "grammar.origin", "tavrexa.site_root"})
      if (auto h = urlParts(endpointRoot(key)).Host; !h.empty()) hosts.push_back(h);
    return hosts;
  };
  workHooks() = {.pdfTool = [] { return std::string(codeOf(pdfTool)); }, .stopText = stopText, .stopCheck = stopCheck};
}

// The command-line action of the Explorer verbs reaches the pages.
void wireExplorerActions() {
  auto& h = explorerActionHooks();
  h.checkPath = statPath;
  h.setPage = [](Page page) { currentPage = page; };
  h.setDirection = [](Direction d) { direction = d; };
  h.setHomeFile = [](const std::string& path) { validateAndSetFile(path); };
  h.setPDFTool = [](PDFTool tool) { pdfTool = tool; };
  h.addCompressFile = [](const std::string& path) {
    addUtilityPDFFiles(compressFiles, {path}, "Siqishni boshlash uchun tugmani bosing");
  };
  h.addImageFile = [](const std::string& path) { addImageFiles({path}); };
  h.addOfficeFile = [](const std::string& path) { addOfficeFiles({path}); };
}

// The text page: its two edit controls, the text service, and the checks built on the page.
void wireTextPage() {
  textHooks() = {
      .controlsExist = [] { return hwndTextInput != nullptr; },
      .inputText = [] { return windowString(hwndTextInput); },
      .outputText = [] { return windowString(hwndTextOutput); },
      .setInput = [](std::string_view t) { setWindowString(hwndTextInput, t); },
      .setOutput = [](std::string_view t) { setWindowString(hwndTextOutput, t); },
  };
  translateHooks().service = [](std::stop_token ctx, std::string_view text, std::string_view dir, bool smart,
                                bool links, bool caps, const std::vector<Exception>& rules) {
    return translateText(ctx, std::string(text), std::string(dir), smart, links, caps, rules);
  };
  checkHooks() = {
      .mode = [] { return textMode; },
      .setMode = [](const std::string& m) { textMode = m; },
      .input = [] { return windowString(hwndTextInput); },
      .output = [] { return windowString(hwndTextOutput); },
      .setOutput = [](const std::string& t) { setWindowString(hwndTextOutput, t); },
      .setStatus = [](const std::string& t) { textStatus = t; },
      .replaceInput = [](const std::string& t) { return replaceEditText(hwndTextInput, t); },
      .stopConversion =
          [] {
            if (textCancel) textCancel();
            killWindowTimer(timerTextDebounce);
          },
      .scheduleText = scheduleText,
      .saveDraft = saveDraft,
      .armDraftTimer = armDraftTimer,
      .spellToken = [] { return enhancedSettings.SpellToken; },
  };
}

// The OCR tool's result box, and the text page's input that "Matn oynasiga" fills.
void wireOCR() {
  ocrHooks() = {
      .setOutput = setOCROutput,
      .fitTextInput =
          [](size_t units) {
            if (hwndTextInput) SendMessageW(hwndTextInput, EM_SETLIMITTEXT, WPARAM(units), 0);
          },
  };
  auto& keys = shortcutHooks();
  keys.ocrBusy = [] { return ocrBusy; };
  keys.selectOCR = selectOCR;
  keys.saveOCR = saveOCR;
}

// The PDF input lists reach the history, the folder memory, the PDF page and the jobs' results;
// the web clients report progress to the jobs.
void wirePDFTools() {
  auto& h = pdfInputHooks();
  h.addHistory = [](const std::string& path, const std::string& action) { addHistory(path, action); };
  h.rememberLastFolder = [] { return appSettings.RememberLastFolder; };
  h.saveLastFolder = [](const std::string& folder) {
    appSettings.LastFolder = folder;
    saveSettings();
  };
  h.setStatus = [](const std::string& text, StatusKind kind) {
    pdfStatus = text;
    pdfStatusKind = kind;
  };
  h.resetProgress = [] {
    pdfStep = 0;
    pdfProgress = 0;
  };
  h.clearImageResults = [] {
    imageCombinedResult.clear();
    imageCombinedName.clear();
    imageSeparateResults.clear();
  };
  h.clearOfficeResults = [] {
    officeCombinedResult.clear();
    officeCombinedName.clear();
    officeSeparateResults.clear();
  };
  h.officePDFMode = [] { return officePDFMode; };
  pdfServiceHooks().progress = updatePDFWorker;
}

// The page thumbnails: Windows bitmaps, asked for by the merge list, shown by the editor too.
void wirePDFPreviews() {
  usePDFPreviewBitmaps();
  pdfInputHooks().queuePDFPreview = [](const std::string& path, int64_t pages) {
    queuePDFPreview(path, pages > INT32_MAX ? INT32_MAX : int(pages));
  };
  EditorAnalysisEnv analysis;
  analysis.thumbnail = [](const std::string& path, int page) -> EditorBitmap { return getPDFPreviewBitmap(path, page); };
  setEditorAnalysisEnv(std::move(analysis));
}

// Reopening a history item on the settings page and Ctrl+O on the edit tool open a PDF in the
// editor; Ctrl+Z takes back its last edit.
void wireEditor() {
  settingsPageHooks().setEditorPDF = setEditorPDF;
  shortcutHooks().setEditorPDF = setEditorPDF;
  shortcutHooks().editorUndo = editorUndoShortcut;
}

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
  updateAddressSetting = std::string(asciiTrim(endpoint(updateURLKey)));
  auto& page = settingsPageHooks();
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
  dialogSeam().dictionary = runDictionaryDialog;
  clipboardHooks() = systemClipboard();
  winIntegrationHooks() = systemWinIntegration();
  wireCore();
  wireExplorerActions();
  wireTextPage();
  wireOCR();
  wirePDFTools();
  wirePDFPreviews();
  wireSelfUpdate();
  wireEditor();
}
