#pragma once
// The Windows side of core/wininteg.h.
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/wininteg.h"

// reg.exe and rundll32.exe in the system folder, the shell's association notification and the
// running executable's path, for winIntegrationHooks().
WinIntegrationHooks systemWinIntegration();
// Starts a program by its full path with quoted arguments and does not wait for it; hidden
// starts it without a window.
Status startDetached(const std::string& program, const std::vector<std::string>& args, bool hidden);
// The full path of a program in the Windows folder (explorer.exe lives there, not in System32).
std::string windowsFolderTool(std::string_view exeName);
// The running executable's full path (GetModuleFileNameW).
Result<std::string> runningExePath();
// Asks the file system about path (GetFileAttributesExW): on failure "<path>: <the system's
// error text>", for the command-line action's check.
Status statPath(const std::string& path);
// The process's command-line arguments (the program's name first), UTF-8.
std::vector<std::string> processArguments();
