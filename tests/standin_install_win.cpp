#include "tests/standin_install_win.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "core/base/fs.h"
#include "core/base/process.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"

namespace fs = std::filesystem;

namespace {

// n is the count of characters written, so the path is built from exactly those; the file name is
// then swapped for `name`.
fs::path besideTests(const wchar_t* name) {
  wchar_t self[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  return fs::path(std::wstring(self, n)).parent_path() / name;
}

// The folder is made first because copy_file fails without it; overwrite_existing replaces an
// earlier copy or the real program.
std::string copyStandIn(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec) return "cannot create " + pathString(to.parent_path()) + ": " + ec.message();
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy " + pathString(from) + " to " + pathString(to) + ": " + ec.message();
  return {};
}

}  // namespace

std::string installPowerShellStandIn() {
  return copyStandIn(besideTests(L"powershell_standin.exe"),
                     toPath(systemToolPath("WindowsPowerShell\\v1.0\\powershell.exe")));
}

ScopedStandIn::ScopedStandIn(const std::string& mode, const std::string& logPath) {
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN", wideText(mode).c_str());
  // An empty log path passes nullptr, which deletes the variable instead of setting it empty.
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN_LOG", logPath.empty() ? nullptr : wideText(logPath).c_str());
}

// Deletes the variables rather than restoring any earlier values.
ScopedStandIn::~ScopedStandIn() {
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN", nullptr);
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN_LOG", nullptr);
}

std::string installBrowserStandIn() {
  wchar_t programFiles[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length, so the value was not read.
  if (n == 0 || n >= MAX_PATH) return "ProgramFiles is not set";
  return copyStandIn(besideTests(L"browser_standin.exe"),
                     fs::path(std::wstring(programFiles, n)) / L"Google" / L"Chrome" / L"Application" / L"chrome.exe");
}

ScopedBrowserStandIn::ScopedBrowserStandIn(const std::string& mode, const std::string& logPath,
                                           const std::string& text) {
  SetEnvironmentVariableW(L"DOKVELA_BROWSER_STANDIN", wideText(mode).c_str());
  SetEnvironmentVariableW(L"DOKVELA_BROWSER_STANDIN_LOG", logPath.empty() ? nullptr : wideText(logPath).c_str());
  SetEnvironmentVariableW(L"DOKVELA_BROWSER_STANDIN_TEXT", text.empty() ? nullptr : wideText(text).c_str());
}

ScopedBrowserStandIn::~ScopedBrowserStandIn() {
  SetEnvironmentVariableW(L"DOKVELA_BROWSER_STANDIN", nullptr);
  SetEnvironmentVariableW(L"DOKVELA_BROWSER_STANDIN_LOG", nullptr);
  SetEnvironmentVariableW(L"DOKVELA_BROWSER_STANDIN_TEXT", nullptr);
}
