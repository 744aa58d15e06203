#pragma once
// What the PDF input lists and the merge model reach outside themselves: message boxes, the
// history, the folder memory, the PDF page's status line and progress, the finished results
// of the images and Office tools, thumbnails and the repaint. The modules that own those
// install the hooks at start-up; every hook starts as a no-op, so the lists also work (and
// are tested) without a window.
#include <cstdint>
#include <functional>
#include <string>

struct PDFInputHooks {
  // A message box with the information icon, owned by the main window.
  std::function<void(const std::string& text)> ShowInfo = [](const std::string&) {};
  // A message box with the error icon; its text goes through the error wording of boxes.
  std::function<void(const std::string& text)> ShowError = [](const std::string&) {};
  // addHistory(path, action).
  std::function<void(const std::string& path, const std::string& action)> AddHistory =
      [](const std::string&, const std::string&) {};
  // appSettings.RememberLastFolder.
  std::function<bool()> RememberLastFolder = [] { return false; };
  // Sets appSettings.LastFolder and saves the settings.
  std::function<void(const std::string& folder)> SaveLastFolder = [](const std::string&) {};
  // pdfStatus and pdfStatusKind ("normal", "success", ...).
  std::function<void(const std::string& text, const std::string& kind)> SetPDFStatus =
      [](const std::string&, const std::string&) {};
  // pdfProgress = pdfStep = 0.
  std::function<void()> ResetPDFProgress = [] {};
  // Empties imageCombinedResult, imageCombinedName and imageSeparateResults.
  std::function<void()> ClearImageResults = [] {};
  // Empties officeCombinedResult, officeCombinedName and officeSeparateResults.
  std::function<void()> ClearOfficeResults = [] {};
  // officePDFMode ("combined" or "separate").
  std::function<std::string()> OfficePDFMode = [] { return std::string("combined"); };
  // queuePDFPreview(path, pageCount): asks for a PDF's page thumbnails.
  std::function<void(const std::string& path, int64_t pageCount)> QueuePDFPreview =
      [](const std::string&, int64_t) {};
  // invalidate: repaints the whole main window.
  std::function<void()> Invalidate = [] {};
};

// The hooks in use; UI thread only.
extern PDFInputHooks pdfInputHooks;
