/*
 * Maps a conversion step to its fixed percent and passes the message, step and percent to the
 * shared text-job progress report.
 */
#include "text/filejob_progress.h"

#include "core/shared/job.h"
#include "core/shared/window_state.h"

int progressForStep(int step, int current) {
  switch (step) {
    case 1: return 24;
    case 2: return 66;
    case 3: return 92;
    default: return current;
  }
}

void updateWorker(const std::string& message, int step) {
  reportJobProgress(JobKind::Text, message, step, progressForStep(step, textProgress));
}
