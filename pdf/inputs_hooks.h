#pragma once
// What the PDF input lists and the merge model reach outside themselves: the history, the
// folder memory, the PDF page's status line and progress, the finished results of the images
// and Office tools (pdf/jobs.h, which is built on the lists), and the thumbnails. Start-up sets
// them; every hook starts as a no-op, so the lists also work (and are tested) on their own.
// Message boxes go through core/shared/dialogs.h, repaints through core/base/window.h.
#include <cstdint>
#include <functional>
#include <string>

#include "core/base/choices.h"

struct PDFInputHooks {
  // addHistory(path, action).
  std::function<void(const std::string& path, const std::string& action)> addHistory =
      [](const std::string&, const std::string&) {};
  // appSettings.RememberLastFolder.
  std::function<bool()> rememberLastFolder = [] { return false; };
  // Sets appSettings.LastFolder and saves the settings.
  std::function<void(const std::string& folder)> saveLastFolder = [](const std::string&) {};
  // pdfStatus and pdfStatusKind.
  std::function<void(const std::string& text, StatusKind kind)> setStatus = [](const std::string&, StatusKind) {};
  // pdfProgress = pdfStep = 0.
  std::function<void()> resetProgress = [] {};
  // Empties imageCombinedResult, imageCombinedName and imageSeparateResults.
  std::function<void()> clearImageResults = [] {};
  // Empties officeCombinedResult, officeCombinedName and officeSeparateResults.
  std::function<void()> clearOfficeResults = [] {};
  // officePDFMode.
  std::function<PDFMode()> officePDFMode = [] { return PDFMode::Combined; };
  // queuePDFPreview(path, pageCount): asks for a PDF's page thumbnails.
  std::function<void(const std::string& path, int64_t pageCount)> queuePDFPreview =
      [](const std::string&, int64_t) {};
};

// The hooks in use; UI thread only.
PDFInputHooks& pdfInputHooks();
