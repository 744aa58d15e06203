/*
 * The Windows side of the environment seam: wide environment lookups returned as UTF-8 text, with
 * ';' as the separator.
 */
#include <windows.h>

#include <string>

#include "core/base/utf_win.h"
#include "editor/browser.h"

std::string environmentValue(std::string_view name) {
  const std::wstring wname = wideText(name);
  // With no buffer the call returns the size needed, terminator included; 0 means the variable is
  // not set.
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return "";
  std::wstring buf(n, L'\0');
  n = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
  // The second call returns the length without the terminator; a value that grew between the calls
  // returns a larger size, and is then treated as unset.
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  return narrowText(buf);
}

char pathListSeparator() { return ';'; }
