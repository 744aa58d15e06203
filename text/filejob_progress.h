#pragma once
// The file job's progress hand-off, reported by the conversion that the job runs (local or a web
// service): the step, its percent and the message go to the UI thread under `workerMu`
// (core/shared/window_state.h), followed by msgTextProgress. Any thread.
#include <string>

// The percent a progress step shows: 1 → 24, 2 → 66, 3 → 92; any other step keeps current.
int progressForStep(int step, int current);
// The job frame's progress report of the conversion: the message, the step and its percent.
void updateWorker(const std::string& message, int step);
