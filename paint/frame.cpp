#include "paint/frame.h"

#include "core/shared/window_state.h"
#include "core/shared/wording.h"

void sanitizeStatusLines() {
  if (homeStatusKind == "error") homeStatus = safeSystemError(homeStatus);
  if (pdfStatusKind == "error") pdfStatus = safeSystemError(pdfStatus);
}
