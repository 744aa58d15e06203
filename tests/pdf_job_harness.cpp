#include "tests/pdf_job_harness.h"

#include "core/shared/messages.h"

WorkerHarness::WorkerHarness() {
  window.onPost = [this](uint32_t m, uintptr_t) {
    std::lock_guard lock(mu);
    posted.push_back(m);
    if (m == msgPDFProgress) {
      std::lock_guard w(workerMu);
      progress.push_back({workerMessage, pdfStep, pdfProgress});
    }
  };
}

WorkerHarness::~WorkerHarness() {
  pdfServices = savedServices;
}

std::vector<int> WorkerHarness::percents() {
  std::vector<int> out;
  for (const auto& p : progress) out.push_back(p.percent);
  return out;
}
