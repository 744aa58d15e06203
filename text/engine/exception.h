#pragma once
// One rule of the user's exception dictionary, as the settings store it and the engine reads it.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/utf.h"

// The engine ignores Category (a display text of the rule's kind).
struct Exception {
  std::string Latin;
  std::string Cyrillic;
  std::string Category;
};

// The most code points a spelling may have. At each word start the engine follows the rules as
// far as the text agrees with them, so a text that repeats a long rule's start costs its length
// times the rule's; every way a rule comes in (the dialog, professional.json) keeps to this.
inline constexpr size_t exceptionMaxLength = 100;

inline bool exceptionSpellingFits(std::string_view spelling) {
  return codePointCount(spelling) <= exceptionMaxLength;
}
inline bool exceptionFits(const Exception& e) {
  return exceptionSpellingFits(e.Latin) && exceptionSpellingFits(e.Cyrillic);
}
