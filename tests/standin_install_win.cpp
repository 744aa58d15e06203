#include "tests/standin_install_win.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "core/base/fs.h"
#include "core/base/process.h"
#include "core/base/utf.h"

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& s) {
  std::u16string w = toUTF16(s);
  return std::wstring(w.begin(), w.end());
}

}  // namespace

std::string installPowerShellStandIn() {
  wchar_t self[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  const fs::path from = fs::path(std::wstring(self, n)).parent_path() / L"powershell_standin.exe";
  const fs::path to = toPath(systemToolPath("WindowsPowerShell\\v1.0\\powershell.exe"));
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec) return "cannot create " + pathString(to.parent_path()) + ": " + ec.message();
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy " + pathString(from) + " to " + pathString(to) + ": " + ec.message();
  return {};
}

ScopedStandIn::ScopedStandIn(const std::string& mode, const std::string& logPath) {
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN", wide(mode).c_str());
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN_LOG", logPath.empty() ? nullptr : wide(logPath).c_str());
}

ScopedStandIn::~ScopedStandIn() {
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN", nullptr);
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN_LOG", nullptr);
}
