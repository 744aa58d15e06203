#pragma once
// UTF-8 <-> UTF-16 that never fails: invalid input (bad bytes, lone surrogates) becomes U+FFFD.
// Strings are UTF-8 inside the program; UTF-16 appears only at Win32 calls and in UTF-16 files.
#include <cstdint>
#include <string>
#include <string_view>

std::u16string toUTF16(std::string_view utf8);
std::string fromUTF16(std::u16string_view utf16);

// Decodes one code point at s[i], advancing i by the bytes consumed (at least 1).
// An invalid or truncated sequence yields U+FFFD and consumes one byte.
char32_t decodeUTF8(std::string_view s, size_t& i);
// The number of code points decodeUTF8 reads in text (each byte of invalid UTF-8 is one).
size_t codePointCount(std::string_view text);
void appendUTF8(std::string& out, char32_t cp);
bool isValidUTF8(std::string_view s);
