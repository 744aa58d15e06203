#pragma once
// Puts the test stand-in for powershell.exe (built beside the test programs) where the
// program looks for PowerShell: system32\WindowsPowerShell\v1.0 of the test Wine prefix, and
// sets what it does for the rest of the test.
#include <string>

// Copies powershell_standin.exe over the prefix's powershell.exe. Empty on success, else why.
std::string installPowerShellStandIn();

// Sets the stand-in's behaviour ("ok", "fail", "silent", "missing", "notzip", "hang") and its
// argument log (empty: none) for this process and the programs it starts; restores on exit.
class ScopedStandIn {
 public:
  explicit ScopedStandIn(const std::string& mode, const std::string& logPath = {});
  ~ScopedStandIn();
  ScopedStandIn(const ScopedStandIn&) = delete;
  ScopedStandIn& operator=(const ScopedStandIn&) = delete;
};
