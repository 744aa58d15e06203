#pragma once
// The embedded PowerShell scripts (scripts/), run one way. The script, each of its lines
// "#include <name>" replaced by the embedded file of that name (a part several scripts share), is
// written for each run as a file of its own, "<ns>_<name>" (the current time in nanoseconds, mode
// 0600), into one folder,
// Qorvanex\scripts under the temporary folder (made with its parents, mode 0755), and deleted
// after the run. Windows PowerShell is started by its full path in the system folder, never by a
// bare name, with -NoLogo -NoProfile -NonInteractive -ExecutionPolicy Bypass -File <script> and
// the caller's arguments, each passed as it is (the process runner quotes them; no shell), no
// window; the time-out and the cancellation kill it. Any thread.
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/process.h"

struct PowerShellRun {
  std::string_view Script;               // the embedded file's name
  std::vector<std::string> Args;         // after "-File <script>"
  std::chrono::milliseconds Timeout{0};  // 0: none
  std::stop_token Stop;                  // cancellation
  std::string Program;                   // empty: powerShellProgram()
  std::string TempDir;                   // empty: userTempDir()
  // Starts the process; empty: runProcess. Tests put a double here.
  std::function<Result<ProcessResult>(const ProcessRun&)> Start;
};

struct PowerShellOutcome {
  // The error of writing the script, or the process run as the runner gives it.
  Result<ProcessResult> Process;
  bool TimedOut{false};  // the runner killed the run at its time-out (ErrorKind::TimedOut)
};

PowerShellOutcome runPowerShellFile(const PowerShellRun& run);

// The text written for the embedded script called name, its parts put in; an error when a part
// it names is not embedded.
Result<std::string> powerShellScriptText(std::string_view name);

// Windows PowerShell in the system folder (empty where there is none).
std::string powerShellProgram();
// The arguments before the caller's, in order.
std::vector<std::string> powerShellArgs(std::string_view scriptPath);
// The folder the scripts are written to, under tempDir (empty: userTempDir()).
std::string powerShellScriptFolder(std::string_view tempDir = {});
