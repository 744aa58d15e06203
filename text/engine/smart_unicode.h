#pragma once
// Character properties the transliterator reads: categories, simple case mappings and simple
// case folding (one code point in, one out), from utf8proc. Code points below 0x500 (Latin and
// Cyrillic, where nearly all Uzbek text lies) come from a table built once; the rest ask utf8proc.
#include <cstdint>

namespace smart {

// kFoldShift: the code point's simple folding differs from it in being a word character or not
// (U+0345 folds to a Greek letter); the rule prefilter cannot trust such a code point.
enum : uint8_t { kLetter = 1, kUpper = 2, kDigit = 4, kWord = 8, kFoldShift = 16 };

struct CharTable {
  static constexpr char32_t kSize = 0x500;
  uint8_t flags[kSize];
  char32_t lower[kSize];
  char32_t upper[kSize];
  char32_t fold[kSize];
};

const CharTable& charTable();

uint8_t slowFlags(char32_t c);
char32_t slowLower(char32_t c);
char32_t slowUpper(char32_t c);
char32_t slowFold(char32_t c);

inline uint8_t charFlags(char32_t c) { return c < CharTable::kSize ? charTable().flags[c] : slowFlags(c); }
inline bool isLetter(char32_t c) { return charFlags(c) & kLetter; }
inline bool isUpper(char32_t c) { return charFlags(c) & kUpper; }
inline bool isWord(char32_t c) { return charFlags(c) & kWord; }
inline char32_t toLower(char32_t c) { return c < CharTable::kSize ? charTable().lower[c] : slowLower(c); }
inline char32_t toUpper(char32_t c) { return c < CharTable::kSize ? charTable().upper[c] : slowUpper(c); }
inline char32_t foldCase(char32_t c) { return c < CharTable::kSize ? charTable().fold[c] : slowFold(c); }

// The apostrophe look-alikes become U+0027.
inline char32_t normApostrophe(char32_t c) {
  if (c < 0x60) return c;
  switch (c) {
    case 0x60: case 0xB4: case 0x2BB: case 0x2BC: case 0x2018: case 0x2019: return U'\'';
    default: return c;
  }
}

}  // namespace smart
