#pragma once
// Test helper: installs PDF input hooks that record every call, and small PDF files.
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "pdf/inputs_hooks.h"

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
  int Invalidates{0};
  // Inputs the hooks answer with.
  bool Remember{true};
  std::string OfficeMode{"combined"};
};

inline void recordHooks(HookLog& log) {
  auto& h = pdfInputHooks;
  h.ShowInfo = [&log](const std::string& t) { log.Infos.push_back(t); };
  h.ShowError = [&log](const std::string& t) { log.Errors.push_back(t); };
  h.AddHistory = [&log](const std::string& p, const std::string& a) {
    log.History.push_back(a + " " + p);
  };
  h.RememberLastFolder = [&log] { return log.Remember; };
  h.SaveLastFolder = [&log](const std::string& f) { log.Folders.push_back(f); };
  h.SetPDFStatus = [&log](const std::string& t, const std::string& k) {
    log.Status = t;
    log.StatusKind = k;
    ++log.StatusWrites;
  };
  h.ResetPDFProgress = [&log] { ++log.ProgressResets; };
  h.ClearImageResults = [&log] { ++log.ImageClears; };
  h.ClearOfficeResults = [&log] { ++log.OfficeClears; };
  h.OfficePDFMode = [&log] { return log.OfficeMode; };
  h.QueuePDFPreview = [&log](const std::string& p, int64_t n) {
    log.Previews.push_back(p + " " + std::to_string(n));
  };
  h.Invalidate = [&log] { ++log.Invalidates; };
}

// A file whose page count estimate is pages.
inline std::string writeTestPDF(const std::string& path, int pages) {
  std::string body = "%PDF-1.4\n1 0 obj << /Type /Pages /Count " + std::to_string(pages) + " >>";
  (void)writeFile(path, body);
  return path;
}
