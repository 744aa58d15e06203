#pragma once
// Test helper: installs PDF input hooks, a dialog seam and a window double that record every
// call, and small PDF files.
#include <optional>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/shared/dialogs.h"
#include "pdf/inputs_hooks.h"
#include "tests/fake_window.h"

struct HookLog {
  std::vector<std::string> Infos;
  std::vector<std::string> Errors;
  std::vector<std::string> History;   // "action path"
  std::vector<std::string> Folders;   // saved LastFolder values
  std::vector<std::string> Previews;  // "path pages"
  std::string Status;
  std::string StatusKind;
  int StatusWrites{0};
  int ProgressResets{0};
  int ImageClears{0};
  int OfficeClears{0};
  int Invalidates{0};  // repaints of the window
  // Inputs the hooks answer with.
  bool Remember{true};
  PDFMode OfficeMode{PDFMode::Combined};
  FakeWindow window;
  std::optional<ScopedDialogSeam> boxes;
};

inline void recordHooks(HookLog& log) {
  auto& h = pdfInputHooks();
  log.window.onRepaint = [&log] { ++log.Invalidates; };
  log.boxes.emplace(DialogSeam{.messageBox = [&log](const MessageBoxRequest& r) {
    ((r.flags & mbIconError) == mbIconError ? log.Errors : log.Infos).push_back(r.text);
    return 1;
  }});
  h.addHistory = [&log](const std::string& p, const std::string& a) {
    log.History.push_back(a + " " + p);
  };
  h.rememberLastFolder = [&log] { return log.Remember; };
  h.saveLastFolder = [&log](const std::string& f) { log.Folders.push_back(f); };
  h.setStatus = [&log](const std::string& t, StatusKind k) {
    log.Status = t;
    log.StatusKind = codeOf(k);
    ++log.StatusWrites;
  };
  h.resetProgress = [&log] { ++log.ProgressResets; };
  h.clearImageResults = [&log] { ++log.ImageClears; };
  h.clearOfficeResults = [&log] { ++log.OfficeClears; };
  h.officePDFMode = [&log] { return log.OfficeMode; };
  h.queuePDFPreview = [&log](const std::string& p, int64_t n) {
    log.Previews.push_back(p + " " + std::to_string(n));
  };
}

// A file whose page count estimate is pages.
inline std::string writeTestPDF(const std::string& path, int pages) {
  std::string body = "%PDF-1.4\n1 0 obj << /Type /Pages /Count " + std::to_string(pages) + " >>";
  (void)writeFile(path, body);
  return path;
}
