/*
 * Installs the input lists' hooks that empty the images and Office tools' waiting results, both
 * combined and separate.
 */
#include "pdf/jobs_win.h"

#include "pdf/inputs_hooks.h"
#include "pdf/jobs.h"

void installPDFJobs() {
  pdfInputHooks().clearImageResults = [] {
    imageCombinedResult.clear();
    imageCombinedName.clear();
    imageSeparateResults.clear();
  };
  pdfInputHooks().clearOfficeResults = [] {
    officeCombinedResult.clear();
    officeCombinedName.clear();
    officeSeparateResults.clear();
  };
}
