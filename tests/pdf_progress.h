#pragma once
// The progress of a PDF job as the window receives it: each msgPDFProgress posted, with the
// hand-off's message, step and percentage at that moment. Installs a FakeWindow for its life.
#include <mutex>
#include <string>
#include <vector>

#include "core/shared/messages.h"
#include "core/shared/window_state.h"
#include "tests/fake_window.h"

struct ProgressRecord {
  std::string message;
  int step{0};
  int percent{0};
  bool operator==(const ProgressRecord&) const = default;
};

class PDFProgressLog {
 public:
  explicit PDFProgressLog(bool inlineBackground = false) : window(inlineBackground) {
    window.onPost = [this](uint32_t m, uintptr_t) {
      if (m != msgPDFProgress) return;
      std::lock_guard w(workerMu);
      std::lock_guard lock(mu_);
      records_.push_back({workerMessage, pdfStep, pdfProgress});
    };
  }
  std::vector<ProgressRecord> records() {
    std::lock_guard lock(mu_);
    return records_;
  }
  std::vector<int> percents() {
    std::vector<int> out;
    for (const auto& r : records()) out.push_back(r.percent);
    return out;
  }

  FakeWindow window;

 private:
  std::mutex mu_;
  std::vector<ProgressRecord> records_;
};
