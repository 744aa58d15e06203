#include "paint/frame.h"

#include "core/window_state.h"
#include "core/wording.h"

void sanitizeStatusLines() {
  if (homeStatusKind == "error") homeStatus = safeSystemError(homeStatus);
  if (pdfStatusKind == "error") pdfStatus = safeSystemError(pdfStatus);
}
