#pragma once
// The Windows side of self-update (core/update.h); core/wiring_win.cpp connects it.
#include <chrono>
#include <cstdint>

#include "core/update.h"

// Opens the process for waiting and waits up to the time.
ProcessWait waitForProcessExit(uint32_t pid, std::chrono::milliseconds limit);
