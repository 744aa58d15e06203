#pragma once
// UTF-8 at the edge of a Win32 call: wchar_t is UTF-16 on Windows.
#include <string>
#include <string_view>

#include "core/base/utf.h"

// UTF-8 text as the wide string of a Win32 call.
inline std::wstring wideText(std::string_view utf8) {
  const std::u16string u = toUTF16(utf8);
  return std::wstring(u.begin(), u.end());
}
// A wide string from a Win32 call as UTF-8.
inline std::string narrowText(std::wstring_view s) {
  return fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size()));
}
// UTF-16 text as the wide-character pointer of a Win32 call: the same code units.
inline const wchar_t* wideChars(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
