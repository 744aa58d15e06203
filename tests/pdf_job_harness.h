#pragma once
// Test helpers of the PDF workers and jobs: fake services in place of the web clients and
// local conversions, and a recorder of the progress hand-off.
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core/shared/window_state.h"
#include "tests/fake_window.h"
#include "tests/pdf_progress.h"
#include "pdf/workers.h"

// Every msgPDFProgress posted, with the hand-off's values at that moment; other messages by
// number. Background tasks run at once. Puts the services back at the end.
struct WorkerHarness {
  PDFServices savedServices = pdfServices;
  FakeWindow window{true};
  std::mutex mu;
  std::vector<ProgressRecord> progress;
  std::vector<uint32_t> posted;
  WorkerHarness();
  ~WorkerHarness();
  std::vector<int> percents();
};
