#pragma once
// Test helper (header only, Linux): the process's resident memory, for the benchmarks' peaks.
#include <fstream>
#include <string>

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when it is not there.
inline long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key)) return std::stol(line.substr(line.find(':') + 1));
  }
  return 0;
}

// Resets the peak resident size (VmHWM) to the size now.
inline void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
