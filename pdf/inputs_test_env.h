#pragma once
// Test helper of the PDF input lists and the merge model: the settings folder is a fresh one,
// the message boxes are recorded through the dialog seam, the window is the test double (its
// thumbnail renders wait until previews() runs them against a recording renderer), and the PDF
// page's status, progress and finished results start as marks that show what an addition
// touched. Both builds.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/base/fs.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "pdf/job_items.h"
#include "pdf/previews.h"
#include "tests/fake_window.h"
#include "tests/test_env.h"

inline constexpr const char* untouchedStatus = "(status not written)";

struct InputsWorld {
  InputsWorld() {
    appSettings = defaultSettings();
    appSettings.RememberLastFolder = true;
    proSettings = ProSettings{};
    officePDFMode = PDFMode::Combined;
    previewEnv().renderLocal = [this](const std::string& pdf, const std::string&, int pages) -> Status {
      rendered.push_back(pdf + " " + std::to_string(pages));
      return fail("no renderer in tests");
    };
    previewEnv().renderILove = [](const std::string&, int, const std::string&)
        -> Result<std::map<int, PreviewBitmap>> { return fail("no renderer in tests"); };
    previewEnv().tempDir = temp.path();
    mark();
  }
  ~InputsWorld() { previewEnv() = savedPreviews; }
  InputsWorld(const InputsWorld&) = delete;
  InputsWorld& operator=(const InputsWorld&) = delete;

  // Puts marks on the status line, the progress and the finished results of both tools.
  void mark() {
    setPDFStatus(untouchedStatus, StatusKind::Info);  // a kind no addition writes
    pdfStep = 2;
    pdfProgress = 60;
    imageCombinedResult = officeCombinedResult = "%PDF-1.7 result";
    imageCombinedName = officeCombinedName = "result.pdf";
    imageSeparateResults = officeSeparateResults = {{"%PDF-1.7", "a.pdf", "a.png"}};
  }
  bool statusWritten() const { return pdfStatus != untouchedStatus; }
  bool progressReset() const { return pdfStep == 0 && pdfProgress == 0; }
  bool imageResultsCleared() const {
    return imageCombinedResult.empty() && imageCombinedName.empty() && imageSeparateResults.empty();
  }
  bool officeResultsCleared() const {
    return officeCombinedResult.empty() && officeCombinedName.empty() && officeSeparateResults.empty();
  }
  // "action path" for each recorded history entry, oldest first, as professional.json holds them.
  std::vector<std::string> history() const {
    std::vector<std::string> out;
    for (const auto& h : decodePro(readFile(proPath()).value_or("")).History) out.push_back(h.Action + " " + h.Path);
    std::reverse(out.begin(), out.end());
    return out;
  }
  // The folder memory as settings.json holds it.
  std::string savedFolder() const { return decodeSettings(readFile(settingsPath()).value_or("")).LastFolder; }
  // Runs the queued thumbnail renders: "path pages" for each.
  std::vector<std::string> previews() {
    window.runBackgroundTasks();
    return std::exchange(rendered, {});
  }

  ScopedConfigFolder config;
  TempDir temp;
  FakeWindow window;
  std::vector<std::string> Infos, Errors;
  ScopedDialogSeam boxes{DialogSeam{.messageBox = [this](const MessageBoxRequest& r) {
    ((r.flags & mbIconError) == mbIconError ? Errors : Infos).push_back(r.text);
    return 1;
  }}};

 private:
  PreviewEnv savedPreviews = previewEnv();
  std::vector<std::string> rendered;
};

// A file whose page count estimate is pages.
inline std::string writeTestPDF(const std::string& path, int pages) {
  std::string body = "%PDF-1.4\n1 0 obj << /Type /Pages /Count " + std::to_string(pages) + " >>";
  (void)writeFile(path, body);
  return path;
}
