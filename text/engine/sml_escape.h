#pragma once
// SpreadsheetML's escaped characters. Shared strings, inline strings and table column names write
// a character that XML cannot carry as "_xHHHH_": four hexadecimal digits (either case) of a
// UTF-16 code unit between "_x" and "_" ("_x000D_" a CR, "_x0009_" a tab, "_x000a_" a line
// feed). An underscore that starts text which would read as an escape is itself written
// "_x005F_", so "_x005F_x000D_" stands for the seven characters "_x000D_". Escapes are read left
// to right and never overlap.
#include <cstddef>
#include <string>
#include <string_view>

// The length of the escape that starts at s[p] (always 7), or 0 when none starts there (p at or
// past the end included).
size_t smlEscapeAt(std::string_view s, size_t p);

// The code unit an escape stands for; s[p] must start one (smlEscapeAt(s, p) != 0).
char16_t smlEscapeUnit(std::string_view s, size_t p);

// The text s stands for, in UTF-8: each escape replaced by its character, all else copied. Two
// escapes of a surrogate pair give their one code point; a lone surrogate gives U+FFFD.
std::string smlUnescape(std::string_view s);
