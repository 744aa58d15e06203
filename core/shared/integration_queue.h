#pragma once
// The Windows integration's registry changes (the Explorer verbs, the Run entry) run off the UI
// thread, one at a time and in the order they were asked for, so that the window goes on
// answering while reg.exe runs; each one's end comes back to the UI thread through the UI task
// queue (core/base/uitask.h), where the caller changes its state and shows a failure.
#include <functional>

#include "core/base/error.h"

// Queues change (it runs on a background thread: it may touch nothing of the UI thread's) and
// then ended with its result on the UI thread. When no thread can be had, the queue runs on the
// calling thread at once; ended still comes through the UI task queue.
void queueIntegrationChange(std::function<Status()> change, std::function<void(const Status&)> ended);
