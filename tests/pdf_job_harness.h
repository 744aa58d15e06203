#pragma once
// Test helpers of the PDF workers and jobs: a recorder of the progress hand-off, and the web
// services the workers call, on loopback.
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core/shared/window_state.h"
#include "tests/fake_window.h"
#include "tests/mock_folvex.h"
#include "tests/mock_ilove.h"
#include "tests/mock_mergeapi.h"
#include "tests/mock_png2pdf.h"
#include "tests/pdf_progress.h"
#include "pdf/workers.h"

// Every msgPDFProgress posted, with the hand-off's values at that moment; other messages by
// number. Background tasks run at once. Puts the Office conversion back at the end.
struct WorkerHarness {
  std::function<Result<std::string>(const std::string&, int, int)> savedOfficeToPDF = officeToPDF;
  FakeWindow window{true};
  std::mutex mu;
  std::vector<ProgressRecord> progress;
  std::vector<uint32_t> posted;
  WorkerHarness();
  ~WorkerHarness();
  std::vector<int> percents();
};

// The merge API, iLovePDF, Folvex and PNG2PDF on loopback over plain http (the workers' own
// clients trust no test CA), with the settings pointed at them for the object's life. What the
// mocks found wrong in the requests fails the test at the end.
struct PDFServiceMocks {
  PDFServiceMocks();
  ~PDFServiceMocks();
  PDFServiceMocks(const PDFServiceMocks&) = delete;
  PDFServiceMocks& operator=(const PDFServiceMocks&) = delete;

  MockMergeAPI mergeAPI{false};
  MockILove ilove{false};
  MockFolvex folvex{false};
  MockPng2pdf png2pdf{false};
};
