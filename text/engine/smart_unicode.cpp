#include "text/engine/smart_unicode.h"

#include <utf8proc.h>

namespace smart {

static uint8_t baseFlags(char32_t c) {
  if (c == U'_' || c == U'\'') return kWord;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU: return kLetter | kUpper | kWord;
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return kLetter | kWord;
    case UTF8PROC_CATEGORY_ND: return kDigit | kWord;
    default: return 0;
  }
}

uint8_t slowFlags(char32_t c) {
  uint8_t f = baseFlags(c);
  char32_t folded = slowFold(normApostrophe(c));
  if (((baseFlags(normApostrophe(c)) ^ baseFlags(folded)) & kWord) != 0) f |= kFoldShift;
  return f;
}

char32_t slowLower(char32_t c) { return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))); }
char32_t slowUpper(char32_t c) { return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))); }

// utf8proc exposes only full case folding. Where that is one code point it is the simple folding
// too (status C); where it is several (status F), the simple folding (status S) is the lower-case
// mapping when there is one, except for U+0130, which has no simple folding at all.
char32_t slowFold(char32_t c) {
  auto cp = static_cast<utf8proc_int32_t>(c);
  const utf8proc_property_t* p = utf8proc_get_property(cp);
  if (p->casefold_seqindex == UINT16_MAX) return c;
  utf8proc_int32_t buf[8];
  int boundclass = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(cp, buf, 8, UTF8PROC_CASEFOLD, &boundclass);
  if (n == 1) return static_cast<char32_t>(buf[0]);
  if (c == 0x130) return c;
  return slowLower(c);
}

static CharTable buildTable() {
  CharTable t{};
  for (char32_t c = 0; c < CharTable::kSize; ++c) {
    t.flags[c] = slowFlags(c);
    t.lower[c] = slowLower(c);
    t.upper[c] = slowUpper(c);
    t.fold[c] = slowFold(c);
  }
  return t;
}

const CharTable& charTable() {
  static const CharTable table = buildTable();
  return table;
}

}  // namespace smart
