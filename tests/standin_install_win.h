#pragma once
// Puts the test stand-ins (built beside the test programs) where the program looks for the real
// programs in the test Wine prefix, and sets what they do for the rest of the test: powershell.exe
// in system32\WindowsPowerShell\v1.0, chrome.exe in %ProgramFiles%\Google\Chrome\Application.
#include <string>

// Copies powershell_standin.exe over the prefix's powershell.exe. Empty on success, else why.
std::string installPowerShellStandIn();

// Sets the stand-in's behaviour ("ok", "fail", "silent", "missing", "notzip", "hang", ...: see
// tests/standins/powershell_standin.cpp) and its
// argument log (empty: none) for this process and the programs it starts; restores on exit.
class ScopedStandIn {
 public:
  explicit ScopedStandIn(const std::string& mode, const std::string& logPath = {});
  ~ScopedStandIn();
  ScopedStandIn(const ScopedStandIn&) = delete;
  ScopedStandIn& operator=(const ScopedStandIn&) = delete;
};

// Copies browser_standin.exe to %ProgramFiles%\Google\Chrome\Application\chrome.exe. Empty on
// success, else why.
std::string installBrowserStandIn();

// Sets the browser stand-in's behaviour (tests/standins/browser_standin.cpp), its log (empty:
// none) and its text (empty: its own) for this process and the programs it starts.
class ScopedBrowserStandIn {
 public:
  explicit ScopedBrowserStandIn(const std::string& mode, const std::string& logPath = {}, const std::string& text = {});
  ~ScopedBrowserStandIn();
  ScopedBrowserStandIn(const ScopedBrowserStandIn&) = delete;
  ScopedBrowserStandIn& operator=(const ScopedBrowserStandIn&) = delete;
};
