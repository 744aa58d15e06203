/*
 * Builds the transliterator's letter tables once, on first use, and hands them out as read-only
 * statics. makeVal turns each spelling into its three letter cases. buildLatin fills the
 * single-letter and digraph values first, because fillPairs reads them to precompute, for every
 * pair of ASCII bytes, what the letter stage writes away from a word start. buildCyrillic maps
 * each Cyrillic letter, by code point, to its Latin value.
 */
#include "text/engine/smart_tables.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/base/utf.h"
#include "text/engine/smart_unicode.h"

namespace smart {
namespace {

// bytes[k] and len[k] come from forms k = 0, 1, 2: "sh" gives "sh", "Sh" and "SH".
Val makeVal(std::string_view utf8) {
  Val v;
  std::string s(utf8), first, all;
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    char32_t c = decodeUTF8(s, i);
    appendUTF8(all, toUpper(c));
    // Only the first code point is upper-cased; the rest are copied as the bytes that were read.
    if (at == 0) appendUTF8(first, toUpper(c));
    else first += s.substr(at, i - at);
  }
  const std::string* forms[3] = {&s, &first, &all};
  for (int k = 0; k < 3; ++k) {
    std::memcpy(v.bytes[k], forms[k]->data(), forms[k]->size());
    v.len[k] = static_cast<uint8_t>(forms[k]->size());
  }
  return v;
}

// The same choices as the engine's letter stage makes away from a word start.
void fillPairs(LatinTables& t) {
  // Every one of the 128 × 128 byte pairs gets an entry, so the pair loop never needs a bounds
  // test.
  for (unsigned b = 0; b < 128; ++b) {
    for (unsigned nb = 0; nb < 128; ++nb) {
      AsciiPair& e = t.pairs[b][nb];
      std::memset(&e, 0, sizeof e);
      // Apostrophe look-alikes are normalised first, so they reach the apostrophe branch and the
      // digraph "o'" (ў).
      char32_t c = normApostrophe(b), next = normApostrophe(nb);
      char32_t lc = toLower(c), nlc = toLower(next);
      e.width = 1;
      // The byte stays as typed here, since which letters stand around it is not known from the
      // pair alone.
      if (lc == U'\'') {
        e.apostrophe = 1;
        e.out[0] = static_cast<char>(b);
        e.len = 1;
        e.flags = charFlags(c);
        continue;
      }
      const Val* v = nullptr;
      const int d = lc < 128 && nlc < 128 ? t.digraph[lc][nlc] : -1;
      // "ts" is left to fall through to the single t, and 471 marks it for a look ahead.
      if (d >= 0 && d != kDigraphTs) {
        v = &t.digraphVal[d];
        e.width = 2;
        if (d == kDigraphYo) e.check = e.yo = 1;
      } else if (lc < 128 && t.single[lc].len[0]) {
        v = &t.single[lc];
      }
      // Case follows the first byte only: "Sh" takes variant 1 (Ш), while "sH" takes variant 0
      // (ш).
      int variant = isUpper(c) ? 1 : 0;
      // out holds just two bytes; a longer value is flagged, not truncated.
      if (v && v->len[variant] > 2) {
        e.check = 1;  // does not fit; never so for the Cyrillic letters
        e.yo = 0;
      } else if (v) {
        std::memcpy(e.out, v->bytes[variant], 2);
        e.len = v->len[variant];
      } else {
        e.out[0] = static_cast<char>(c);
        e.len = 1;
      }
      if (d == kDigraphTs) e.check = e.ts = 1;  // its t fits
      // A digraph takes both bytes, so its flags are those of the second one.
      e.flags = charFlags(e.width == 2 ? next : c);
    }
  }
}

LatinTables buildLatin() {
  LatinTables t;
  static const char* const singles[][2] = {
      {"a", "а"}, {"b", "б"}, {"d", "д"}, {"e", "е"}, {"f", "ф"}, {"g", "г"}, {"h", "ҳ"}, {"i", "и"},
      {"j", "ж"}, {"k", "к"}, {"l", "л"}, {"m", "м"}, {"n", "н"}, {"o", "о"}, {"p", "п"}, {"q", "қ"},
      {"r", "р"}, {"s", "с"}, {"t", "т"}, {"u", "у"}, {"v", "в"}, {"x", "х"}, {"y", "й"}, {"z", "з"},
  };
  for (auto& [lat, cyr] : singles) t.single[static_cast<unsigned char>(lat[0])] = makeVal(cyr);
  t.eStart = makeVal("э");
  t.hardSign = makeVal("ъ");
  static constexpr std::string_view digraphs[kDigraphs][2] = {
      {"sh", "ш"}, {"ch", "ч"}, {"yo", "ё"}, {"yu", "ю"}, {"ya", "я"}, {"ye", "е"}, {"o'", "ў"}, {"g'", "ғ"},
      {"ts", "ц"},
  };
  static_assert(digraphs[kDigraphYo][0] == "yo" && digraphs[kDigraphTs][0] == "ts");
  // Each byte of int8_t -1 is 0xFF, so every pair without a digraph reads -1.
  std::memset(t.digraph, -1, sizeof t.digraph);
  for (int d = 0; d < kDigraphs; ++d) {
    t.digraph[static_cast<unsigned char>(digraphs[d][0][0])][static_cast<unsigned char>(digraphs[d][0][1])] =
        static_cast<int8_t>(d);
    t.digraphVal[d] = makeVal(digraphs[d][1]);
  }
  fillPairs(t);
  // Index 0 is "e" and index 1 is "E", matching makeVal's variants 0 and 1.
  for (int upper = 0; upper < 2; ++upper) {
    AsciiPair& e = t.eStartPair[upper];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.out, t.eStart.bytes[upper], 2);
    e.len = t.eStart.len[upper];
    e.width = 1;
    e.flags = charFlags(upper ? U'E' : U'e');
  }
  for (unsigned b = 0; b < 128; ++b) t.asciiFold[b] = foldCase(normApostrophe(b));
  return t;
}

CyrillicTables buildCyrillic() {
  CyrillicTables t;
  static const char* const rows[37][2] = {
      {"а", "a"}, {"б", "b"},  {"в", "v"},  {"г", "g"}, {"д", "d"},  {"е", "e"},      {"ё", "yo"}, {"ж", "j"},
      {"з", "z"}, {"и", "i"},  {"й", "y"},  {"к", "k"}, {"л", "l"},  {"м", "m"},      {"н", "n"},  {"о", "o"},
      {"п", "p"}, {"р", "r"},  {"с", "s"},  {"т", "t"}, {"у", "u"},  {"ф", "f"},      {"х", "x"},  {"ц", "ts"},
      {"ч", "ch"}, {"ш", "sh"}, {"щ", "sh"}, {"ъ", "’"}, {"ы", "i"}, {"ь", ""},       {"э", "e"},  {"ю", "yu"},
      {"я", "ya"}, {"ў", "o‘"}, {"қ", "q"}, {"ғ", "g‘"}, {"ҳ", "h"},
  };
  std::memset(t.index, -1, sizeof t.index);
  for (int r = 0; r < 37; ++r) {
    size_t i = 0;
    char32_t c = decodeUTF8(rows[r][0], i);
    // Every row's first spelling is one lower-case letter, so its code point minus 0x400 indexes
    // the table.
    t.index[c - 0x400] = static_cast<int8_t>(r);
    t.vals[r] = makeVal(rows[r][1]);
  }
  t.ye = makeVal("ye");
  return t;
}

}  // namespace

bool CyrillicTables::isVowel(char32_t c) const {
  switch (c) {
    case U'а': case U'е': case U'ё': case U'и': case U'о': case U'у':
    case U'ы': case U'э': case U'ю': case U'я': case U'ъ': case U'ь': return true;
    default: return false;
  }
}

const LatinTables& latinTables() {
  // A function-local static is built once; C++ makes its first initialisation thread-safe.
  static const LatinTables t = buildLatin();
  return t;
}

const CyrillicTables& cyrillicTables() {
  static const CyrillicTables t = buildCyrillic();
  return t;
}

}  // namespace smart
