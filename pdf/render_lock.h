#pragma once
// The render lock: one page render runs at a time, a thumbnail render or an editor page
// analysis. Each holds it for its whole run. Lock order: renderMu before any cache lock.
#include <mutex>

extern std::mutex renderMu;
