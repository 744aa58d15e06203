#include "tests/pdf_job_harness.h"

#include <gtest/gtest.h>

#include "core/base/endpoints.h"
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
  officeToPDF = savedOfficeToPDF;
}

std::vector<int> WorkerHarness::percents() {
  std::vector<int> out;
  for (const auto& p : progress) out.push_back(p.percent);
  return out;
}

PDFServiceMocks::PDFServiceMocks() {
  mergeAPI.start();
  png2pdf.start();
  ilove.startServer = ilove.url("");  // with its scheme: a bare host means https
  std::vector<std::pair<std::string, std::string>> settings{
      {"trusted_hosts", "127.0.0.1"}, {"merge_api.address", mergeAPI.address()}, {"png2pdf.site_root", png2pdf.siteRoot()}};
  for (const auto& s : ilove.settings()) settings.push_back(s);
  for (const auto& s : folvex.settings()) settings.push_back(s);
  setEndpointOverrides(settings);
}

PDFServiceMocks::~PDFServiceMocks() {
  setEndpointOverrides({});
  for (const auto& p : mergeAPI.problems()) ADD_FAILURE() << "merge API: " << p;
  for (const auto& p : ilove.failures()) ADD_FAILURE() << "iLovePDF: " << p;
  for (const auto& p : folvex.failures()) ADD_FAILURE() << "Folvex: " << p;
  for (const auto& p : png2pdf.problems()) ADD_FAILURE() << "PNG2PDF: " << p;
}
