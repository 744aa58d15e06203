#pragma once
// The Windows side of core/shared/integration_queue.h.
#include <chrono>
#include <functional>

#include "core/base/error.h"

// Takes the named mutex that every copy of the program in this session shares for its registry
// changes, waiting up to `wait` while another process holds it (a copy that ended while holding
// it lets it go); what it returns lets it go. integrationLockBusy when it was held all that
// time; an empty function when the mutex cannot be had (another kind of object holds the name).
Result<std::function<void()>> sessionIntegrationLock(std::chrono::milliseconds wait);
