#pragma once
// The letter tables of the transliterator, each value ready in UTF-8 in three letter cases.
#include <cstdint>

namespace smart {

// One table value: [0] as in the table, [1] first code point upper-cased, [2] all upper-cased.
struct Val {
  char bytes[3][8]{};
  uint8_t len[3]{};
};

struct LatinTables {
  Val single[128];          // by lower-case ASCII letter; len[0] == 0: no entry (c, w, others)
  Val eStart;               // "e" at a word start
  Val hardSign;             // the apostrophe between two letters
  int8_t digraph[128][128]; // index into digraphVal by the lower-cased pair, or -1
  Val digraphVal[8];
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
