/*
 * Passes the home and PDF status lines through safeSystemError, but only while their kind is
 * Error, and stores the results back.
 */
#include "paint/frame.h"

#include "core/shared/window_state.h"
#include "core/shared/wording.h"

void sanitizeStatusLines() {
  if (homeStatusKind == StatusKind::Error) homeStatus = safeSystemError(homeStatus);
  if (pdfStatusKind == StatusKind::Error) pdfStatus = safeSystemError(pdfStatus);
}
