#pragma once
// The process runner: starts a program by its full path (never by a bare name, which would
// search the current folder), with arguments passed as they are (on Windows quoted by the
// standard rules that CommandLineToArgvW undoes; never through cmd.exe or a shell), no window,
// standard output and standard error collected together into one text, and waits for it.
// A time-out or a cancellation kills the program (and what it started) and fails the run.
#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

struct ProcessRun {
  std::string Program;            // full path of the program
  std::vector<std::string> Args;  // arguments after the program's own name
  std::chrono::milliseconds Timeout{0};  // 0: no time-out
  std::stop_token Stop;                  // cancellation: the program is killed
};

inline constexpr std::string_view processStartFailed = "dasturni ishga tushirib bo‘lmadi: ";

struct ProcessResult {
  int ExitCode{0};
  std::string Output;  // standard output and standard error as they came, interleaved
};

// Runs the program and waits for it. Errors: the program could not be started (processStartFailed
// followed by the system's reason), the time-out passed ("... vaqti tugadi"), or cancelledError();
// a non-zero exit code is a result, not an error.
Result<ProcessResult> runProcess(const ProcessRun& run);

// The full path of a program in the Windows system folder (GetSystemDirectoryW), e.g.
// systemToolPath("reg.exe") -> "C:\\windows\\system32\\reg.exe". Windows only: elsewhere empty.
std::string systemToolPath(std::string_view exeName);

// One argument quoted for a Windows command line so that CommandLineToArgvW gives it back
// unchanged: bare when it is not empty and has no space, tab, newline or quote, nor, with
// commas, a comma; otherwise in quotes, with backslashes doubled before a quote and at the end,
// and quotes escaped.
std::string quoteWindowsArg(std::string_view arg, bool commas = false);
// The whole command line: the quoted program followed by the quoted arguments. An argument that
// follows one ending in a comma is a switch's value (Explorer's "/select," path), which Explorer
// ends at a comma unless it is in quotes: it is quoted with commas.
std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args);
