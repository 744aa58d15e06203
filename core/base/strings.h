#pragma once
// Small text helpers every layer uses. ASCII only unless a line says otherwise: bytes outside
// A-Z (UTF-8 sequences included) pass unchanged. No state; any thread.
#include <cstdint>
#include <string>
#include <string_view>

// s with A-Z lowered.
std::string asciiLower(std::string_view s);
// s with a-z raised.
std::string asciiUpper(std::string_view s);
// a and b equal once A-Z are lowered.
bool asciiEqualFold(std::string_view a, std::string_view b);
// s without the ASCII blanks (space, tab, CR, LF, VT, FF) at both ends.
std::string_view asciiTrim(std::string_view s);
// printf-style formatting into a std::string (the checks as MinGW's printf reads a format; clang
// knows only the one printf).
#if defined(__clang__)
std::string printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
std::string printfText(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#endif
// The local time now through strftime's format (at most 31 bytes).
std::string localTimeText(const char* format);
// s without white space at both ends: the ASCII blanks and the Unicode ones (NBSP, the
// U+2000 spaces, the line and paragraph separators, ...). Invalid UTF-8 is never trimmed.
std::string_view trimSpace(std::string_view s);

// A reply body fit for an error text: trimmed, every CR and LF a blank, cut to compactLimit
// bytes followed by "..." when longer.
inline constexpr size_t compactLimit = 700;
std::string compact(std::string_view body);
// v in base 36: digits, then letters (lower case unless upper).
std::string base36(uint64_t v, bool upper = false);
// s with every from replaced by to, left to right in one pass (what the replacing joins is not
// looked at again); s itself when from is empty. Linear in s and from however both are made,
// so that a reply that repeats a long text nearly is read as fast as any other.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
