#pragma once
// The wall clock as numbers, for names that must not repeat (work folders, upload ids) and for
// services that want a Unix time.
#include <chrono>
#include <cstdint>

inline int64_t unixNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

inline int64_t unixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
