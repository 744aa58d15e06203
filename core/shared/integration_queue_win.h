#pragma once
// The Windows side of core/shared/integration_queue.h.
#include <functional>

// Takes the named mutex that every copy of the program in this session shares for its registry
// changes, waiting as long as another copy holds it (a copy that ended while holding it lets it
// go); what it returns lets it go. Empty when the mutex cannot be had.
std::function<void()> sessionIntegrationLock();
