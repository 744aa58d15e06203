/*
 * Windows implementations of the integration hooks and helpers: they find the running executable,
 * check a path, start a detached process, build paths to tools in the Windows folder, and read the
 * command line as UTF-8. systemWinIntegration gathers these into one WinIntegrationHooks, where
 * reg.exe runs are limited to 30 seconds and rundll32 starts hidden.
 */
#include "core/wininteg_win.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "core/base/system_error_win.h"
#include "core/base/utf_win.h"
#include "core/wininteg.h"

Result<std::string> runningExePath() {
  std::wstring buf(MAX_PATH, L'\0');
  // When the buffer is too small, GetModuleFileNameW truncates and returns its full size, so n
  // equal to the size means retry with double the space (260, then 520, and so on).
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return fail("dastur yo‘lini aniqlab bo‘lmadi (" + std::to_string(GetLastError()) + ")");
    if (n < buf.size()) return narrowText(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

Status statPath(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wideText(path).c_str(), GetFileExInfoStandard, &data))
    return fail(path + ": " + systemErrorText(GetLastError()));
  return {};
}

Status startDetached(const std::string& program, const std::vector<std::string>& args, bool hidden) {
  auto line = wideText(windowsCommandLine(program, args));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (hidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION pi{};
  // The command line must be a writable buffer, which is why line is a local copy. Both handles
  // are closed at once, so nothing waits on the child.
  if (!CreateProcessW(wideText(program).c_str(), line.data(), nullptr, nullptr, FALSE, hidden ? CREATE_NO_WINDOW : 0,
                      nullptr, nullptr, &si, &pi))
    return fail(program + " ishga tushmadi (" + std::to_string(GetLastError()) + ")");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

std::string windowsFolderTool(std::string_view exeName) {
  wchar_t dir[MAX_PATH + 1];
  UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  // 0 means failure, and a value above MAX_PATH is the size the call needed; both give an empty
  // path.
  if (n == 0 || n > MAX_PATH) return "";
  return narrowText(std::wstring_view(dir, n)) + "\\" + std::string(exeName);
}

WinIntegrationHooks systemWinIntegration() {
  WinIntegrationHooks h;
  h.exePath = runningExePath;
  h.reg = [](const std::vector<std::string>& args) {
    return runProcess(ProcessRun{systemToolPath("reg.exe"), args, std::chrono::seconds(30), {}});
  };
  h.startRundll = [](const std::vector<std::string>& args) {
    return startDetached(systemToolPath("rundll32.exe"), args, true);
  };
  h.notifyAssociations = [] { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); };
  h.checkPath = statPath;
  return h;
}

std::vector<std::string> processArguments() {
  int n = 0;
  // The array is allocated by the system and released with LocalFree; if the call fails, an empty
  // list is returned.
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> out;
  if (!argv) return out;
  for (int i = 0; i < n; ++i) out.push_back(narrowText(argv[i]));
  LocalFree(argv);
  return out;
}
