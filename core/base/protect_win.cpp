/*
 * Protects and opens settings blobs with the Windows data-protection calls, and turns any failure
 * into the system's own message text.
 */
#include <windows.h>
#include <dpapi.h>

#include "core/base/protect.h"
#include "core/base/utf.h"

Result<std::string> protectSettings(std::string_view bytes, bool unprotect) {
  if (bytes.empty()) return fail("Bo‘sh sozlamalar");
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
  DATA_BLOB out{};
  BOOL ok = unprotect ? CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                      : CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  if (!ok) {
    DWORD code = GetLastError();
    wchar_t* buf = nullptr;
    // The system allocates the message buffer, which is freed below. When no text comes back, only
    // the error code is reported.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text = n && buf ? fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n))
                                : "xato " + std::to_string(code);
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return fail(std::move(text));
  }
  // The bytes are copied out before the system-allocated output buffer is freed.
  std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return result;
}
