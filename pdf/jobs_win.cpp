#include "pdf/jobs_win.h"

#include <windows.h>

#include "core/messages.h"
#include "core/window_state_win.h"
#include "paint/kit_win.h"
#include "pdf/inputs_hooks.h"
#include "pdf/jobs.h"

void installPDFJobs() {
  PDFJobHooks& h = pdfJobHooks();
  h.post = [](uint32_t message) { PostMessageW(hwndMain, message, 0, 0); };
  h.spinnerTimer = [](bool on) {
    if (on)
      SetTimer(hwndMain, timerPDFSpinner, 85, nullptr);
    else
      KillTimer(hwndMain, timerPDFSpinner);
  };
  h.repaint = [] { invalidate(); };
  pdfInputHooks.ClearImageResults = [] {
    imageCombinedResult.clear();
    imageCombinedName.clear();
    imageSeparateResults.clear();
  };
  pdfInputHooks.ClearOfficeResults = [] {
    officeCombinedResult.clear();
    officeCombinedName.clear();
    officeSeparateResults.clear();
  };
}
