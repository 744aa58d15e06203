#include "tests/registry_win.h"

#include <windows.h>

#include <string_view>

#include "core/base/utf_win.h"

namespace {
// The key under HKEY_CURRENT_USER; only "HKCU\..." names are used by the program.
std::wstring underCurrentUser(const std::string& key) {
  constexpr std::string_view hkcu = "HKCU\\";
  return wideText(key.starts_with(hkcu) ? key.substr(hkcu.size()) : key);
}
}  // namespace

std::string regText(const std::string& key, const std::string& value) {
  const std::wstring k = underCurrentUser(key), v = wideText(value);
  wchar_t buf[2048];
  DWORD size = sizeof buf;
  if (RegGetValueW(HKEY_CURRENT_USER, k.c_str(), value.empty() ? nullptr : v.c_str(), RRF_RT_REG_SZ, nullptr, buf,
                   &size) != ERROR_SUCCESS)
    return "";
  return narrowText(buf);
}

bool regKeyExists(const std::string& key) {
  HKEY h{};
  if (RegOpenKeyExW(HKEY_CURRENT_USER, underCurrentUser(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

bool writeRegText(const std::string& key, const std::string& value, const std::string& text) {
  HKEY h{};
  if (RegCreateKeyExW(HKEY_CURRENT_USER, underCurrentUser(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring v = wideText(value), t = wideText(text);
  const bool ok = RegSetValueExW(h, value.empty() ? nullptr : v.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(t.c_str()), DWORD((t.size() + 1) * sizeof(wchar_t))) ==
                  ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}

void removeRegTree(const std::string& key) { RegDeleteTreeW(HKEY_CURRENT_USER, underCurrentUser(key).c_str()); }
