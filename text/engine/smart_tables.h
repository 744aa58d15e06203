#pragma once
// The letter tables of the transliterator, each value ready in UTF-8 in three letter cases.
#include <cstdint>

namespace smart {

// One table value: [0] as in the table, [1] first code point upper-cased, [2] all upper-cased.
struct Val {
  char bytes[3][8]{};
  uint8_t len[3]{};
};

// What a pair of ASCII bytes away from a word start becomes: the first byte alone (width 1) or
// both as a digraph (width 2), written as out[0, len) (a Cyrillic letter or the byte itself);
// flags are those of the last byte taken. Four bytes, so that the rows in use stay in the cache.
struct AsciiPair {
  char out[2];
  uint8_t len : 2;
  uint8_t width : 2;
  // The pair needs a look before it is taken, so that the loop tests one bit: the digraph "yo"
  // (yo set), whose y stands alone before an apostrophe; the pair "ts" (ts set; out is its t),
  // which is ц before "i" and a vowel (the general path takes it before "i"); or else a value
  // that does not fit (the general path takes it).
  uint8_t check : 1;
  // out is the byte as typed; between two letters the hard sign instead (Ъ between two capitals)
  uint8_t apostrophe : 1;
  uint8_t yo : 1;
  uint8_t ts : 1;
  uint8_t flags;
};
static_assert(sizeof(AsciiPair) == 4);

// The digraph "yo" (ё) gives way to "o'" (ў): before an apostrophe its y stands alone (й).
inline constexpr int kDigraphYo = 2;
// "ts" is a digraph (ц) only before "i" and one of tsVowel's letters (operatsiya, sotsial);
// elsewhere it is t + s (ketsa, ketsin).
inline constexpr int kDigraphTs = 8;
inline constexpr int kDigraphs = 9;

// The lower-case letters after "tsi" that make "ts" ц.
constexpr bool tsVowel(char32_t lc) {
  return lc == U'a' || lc == U'e' || lc == U'o' || lc == U'u' || lc == U'y';
}

struct LatinTables {
  Val single[128];          // by lower-case ASCII letter; len[0] == 0: no entry (c, w, others)
  Val eStart;               // "e" at a word start
  Val hardSign;             // the apostrophe between two letters; [1] between two capitals
  int8_t digraph[128][128]; // index into digraphVal by the lower-cased pair, or -1
  Val digraphVal[kDigraphs];
  AsciiPair pairs[128][128];  // by the raw bytes, for positions that are no word start
  AsciiPair eStartPair[2];    // "e" and "E" at a word start
  char32_t asciiFold[128];    // each byte normalised and folded, as the rule stage reads it
};

struct CyrillicTables {
  int8_t index[0x100];  // by lower-case code point - 0x400: index into vals, or -1
  Val vals[37];
  Val ye;               // "е" at a word start or after a vowel
  bool isVowel(char32_t c) const;
};

const LatinTables& latinTables();
const CyrillicTables& cyrillicTables();

}  // namespace smart
