#include "text/engine/smart.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/base/memory.h"
#include "core/base/utf.h"
#include "text/engine/link.h"
#include "text/engine/smart_rules.h"
#include "text/engine/smart_tables.h"
#include "text/engine/smart_unicode.h"

using namespace smart;

namespace {

// One code point of the input: as read (U+FFFD for an invalid byte), normalised, and its length
// in bytes (0 past the end). Engine::read adds the normalised one's lower case and flags.
struct Cp {
  char32_t in{0};
  char32_t c{0};
  char32_t lc{0};
  uint8_t len{0};
  uint8_t flags{0};
};  // 16 bytes: passed and returned in registers

__attribute__((always_inline)) inline Cp decodeCp(const char* s, size_t n, size_t p) {
  auto b = static_cast<unsigned char>(s[p]);
  if (b < 0x80) return {b, b == '`' ? U'\'' : b, 0, 1};
  // Two-byte sequences (Cyrillic) without the general decoder.
  if (b >= 0xC2 && b <= 0xDF && p + 1 < n && (static_cast<unsigned char>(s[p + 1]) & 0xC0) == 0x80) {
    char32_t c = (char32_t{b} & 0x1F) << 6 | (static_cast<unsigned char>(s[p + 1]) & 0x3F);
    return {c, normApostrophe(c), 0, 2};
  }
  size_t i = p;
  char32_t c = decodeUTF8(std::string_view(s, n), i);
  return {c, normApostrophe(c), 0, static_cast<uint8_t>(i - p)};
}

inline char32_t decodeAt(std::string_view s, size_t pos, size_t& len) {
  Cp cp = decodeCp(s.data(), s.size(), pos);
  len = cp.len;
  return cp.in;
}

inline size_t encode(char32_t c, char* p) {
  if (c < 0x80) {
    p[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    p[0] = static_cast<char>(0xC0 | (c >> 6));
    p[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    p[0] = static_cast<char>(0xE0 | (c >> 12));
    p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    p[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  p[0] = static_cast<char>(0xF0 | (c >> 18));
  p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  p[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The output buffer: written through a length, sized ahead, trimmed at the end.
struct Out {
  std::string buf;
  size_t len{0};

  // Grows buf to size bytes, keeping what it holds; the new bytes are not cleared, since
  // nothing reads them before they are written.
  void reserveRoom(size_t size) {
    buf.resize_and_overwrite(size, [](char*, size_t n) { return n; });
    adviseLargeWrite(buf.data() + len, buf.size() - len);
  }
  char* room(size_t k) {
    if (buf.size() - len < k) reserveRoom(std::max(buf.size() * 2, len + k + 64));
    return buf.data() + len;
  }
  void put(const char* p, size_t k) {
    std::memcpy(room(k), p, k);
    len += k;
  }
  void putCp(char32_t c) { len += encode(c, room(4)); }
};

// What matchCase does to a replacement for a source of m code points whose flags flagAt(k)
// gives: keeps it, makes its first letter upper case, or all of it (two letters or more, all
// capitals).
enum class Case { Keep, First, Whole };
template <class FlagAt>
Case caseOf(size_t m, FlagAt flagAt) {
  if (m == 0) return Case::Keep;
  const uint8_t f0 = flagAt(0);
  // The common case: a lower-case first letter.
  if ((f0 & (kLetter | kUpper)) == kLetter) return Case::Keep;
  size_t letters = 0;
  bool allUpper = true;
  for (size_t k = 0; k < m; ++k) {
    const uint8_t f = flagAt(k);
    if (f & kLetter) {
      ++letters;
      if (!(f & kUpper)) allUpper = false;
    }
  }
  if (letters > 1 && allUpper) return Case::Whole;
  return (f0 & kUpper) ? Case::First : Case::Keep;
}

// matchCase over code points already decoded (the source normalised).
void matchCaseInto(const char32_t* src, size_t m, std::string_view target, Out& out,
                   const CharTable& ct = charTable()) {
  const Case how =
      caseOf(m, [&](size_t k) { return src[k] < CharTable::kSize ? ct.flags[src[k]] : slowFlags(src[k]); });
  if (how == Case::Keep) {
    out.put(target.data(), target.size());
    return;
  }
  for (size_t i = 0; i < target.size();) {
    size_t at = i;
    char32_t c = decodeUTF8(target, i);
    if (how == Case::Whole || at == 0) out.putCp(toUpper(c));
    else {
      out.put(target.data() + at, target.size() - at);
      break;
    }
  }
}

// The text with apostrophe look-alikes as U+0027 and invalid bytes as U+FFFD, into out; false,
// and out untouched, when that changes nothing. Runs of other code points are copied as they are.
bool normalizeUTF8(std::string_view text, std::string& out) {
  const char* s = text.data();
  size_t run = 0;  // start of the bytes not yet copied
  bool changed = false;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80 && b != '`') {
      ++i;
      continue;
    }
    const Cp cp = decodeCp(s, text.size(), i);
    const bool invalid = cp.in == 0xFFFD && cp.len != 3;
    if (cp.c != cp.in || invalid) {
      if (!changed) out.reserve(text.size() + 16);
      changed = true;
      out.append(s + run, i - run);
      appendUTF8(out, cp.c);
      run = i + cp.len;
    }
    i += cp.len;
  }
  if (changed) out.append(s + run, text.size() - run);
  return changed;
}

struct Engine {
  std::string_view text;
  bool latToCyr{true};
  const SmartOptions& opt;
  Out& out;
  size_t* ends{nullptr};  // one slot per position, or null when only the text is wanted
  uint8_t* endLows{nullptr};  // or the low byte of each, the long entries listed apart
  std::vector<std::pair<size_t, size_t>>* longEntries{nullptr};

  const RuleIndex& rules;
  std::vector<std::pair<size_t, size_t>> links;
  // Fetched once: the hot loop then reads them without a guard check per call.
  const CharTable& ct = charTable();
  const LatinTables& lt = latinTables();
  const CyrillicTables& yt = cyrillicTables();

  uint8_t flags(char32_t c) const { return c < CharTable::kSize ? ct.flags[c] : slowFlags(c); }
  char32_t lower(char32_t c) const { return c < CharTable::kSize ? ct.lower[c] : slowLower(c); }
  char32_t fold(char32_t c) const { return c < CharTable::kSize ? ct.fold[c] : slowFold(c); }

  size_t pos{0};       // byte offset of position idx
  size_t idx{0};       // position
  size_t filterPassedAt{SIZE_MAX};  // a word start whose first word the prefilter let through
  size_t trialWordEnd{0};           // with it, the end of that word when a trial hashed it
  const RuleIndex::FirstWord* jumped{nullptr};  // the first word a jump found
  uint64_t trialWordHash{0};
  char32_t prev{0};    // normalised code point at idx - 1 (0 at the start)

  // The code point at byte at with its properties; all zero past the end.
  __attribute__((always_inline)) Cp read(size_t at) const {
    if (at >= text.size()) return Cp{};
    Cp cp = decodeCp(text.data(), text.size(), at);
    if (cp.c < CharTable::kSize) {
      cp.lc = ct.lower[cp.c];
      cp.flags = ct.flags[cp.c];
    } else {
      cp.lc = slowLower(cp.c);
      cp.flags = slowFlags(cp.c);
    }
    return cp;
  }

  void end() {
    if (ends) ends[idx] = out.len;
    else if (endLows) endLows[idx] = static_cast<uint8_t>(out.len);
    ++idx;
  }

  // The slots of run<..., End>: none for void.
  template <class End>
  End* endSlots() const {
    if constexpr (std::is_same_v<End, size_t>) return ends;
    else if constexpr (std::is_same_v<End, uint8_t>) return endLows;
    else return nullptr;
  }

  // A rule's replacement written for the position at: its entry's length when endLows cannot hold it.
  void noteEntry(size_t at, size_t length) {
    if (endLows && length > 0xFF) longEntries->emplace_back(at, length);
  }

  // Whether the code points from byte at are "i" and a vowel of tsVowel, in any letter case.
  bool beforeIAndVowel(size_t at) const {
    const Cp i = read(at);
    return i.lc == U'i' && tsVowel(read(at + i.len).lc);
  }

  // Whether the word at pos could start a rule: its folded hash is a rule's first word.
  bool mayMatch() const {
    uint64_t h = RuleIndex::kSeed;
    for (size_t p = pos;;) {
      Cp cp = read(p);
      if (cp.flags & kFoldShift) return true;
      if (!(cp.flags & kWord)) break;
      h = RuleIndex::mix(h, fold(cp.c));
      p += cp.len;
    }
    return rules.mayHaveFirstWord(RuleIndex::finish(h));
  }

  enum class Jump { Done, None, Walk };

  // The first word at pos looked up whole, rather than walked letter by letter through the trie:
  // Done leaves edge on the node after it, cp on its last code point at p, k and src on those
  // before; None: no rule starts with this word; Walk: the table cannot tell (a word too long,
  // a code point whose folding changes word-ness, a protected position, a shared hash).
  Jump jumpFirstWord(size_t limit, char32_t* src, const RuleIndex::Edge*& edge, Cp& cp, size_t& p, size_t& k) {
    if (pos == filterPassedAt && trialWordEnd > pos) return jumpTrialWord(limit, src, edge, cp, p, k);
    char32_t folded[64];
    uint64_t h = RuleIndex::kSeed;
    size_t at = pos, m = 0, lastAt = pos;
    Cp c = cp, last{};
    while (true) {
      if (c.flags & kFoldShift) return Jump::Walk;
      if (!(c.flags & kWord)) break;
      if (m == 64) return Jump::Walk;
      src[m] = c.c;
      folded[m] = fold(c.c);
      h = RuleIndex::mix(h, folded[m]);
      ++m;
      lastAt = at;
      last = c;
      at += c.len;
      c = read(at);
    }
    if (m == 0 || idx + m > limit) return Jump::Walk;
    // The prefilter first: it lies in the cache, the table mostly not.
    h = RuleIndex::finish(h);
    if (pos != filterPassedAt && !rules.mayHaveFirstWord(h)) return Jump::None;
    const RuleIndex::FirstWord* w = rules.findFirstWord(h);
    if (!w) return Jump::None;
    if (w->edge == RuleIndex::kNone) return Jump::Walk;
    if (w->len != m || !std::equal(folded, folded + m, rules.firstWordKeys.data() + w->keyAt)) return Jump::None;
    edge = &rules.edges[w->edge];
    jumped = w;
    cp = last;
    p = lastAt;
    k = m - 1;
    return Jump::Done;
  }

  // The prefilter's hash of a word of ASCII bytes.
  uint64_t hashAscii(const char* w, size_t m) const {
    uint64_t h = RuleIndex::kSeed;
    for (size_t j = 0; j < m; ++j) h = RuleIndex::mix(h, lt.asciiFold[static_cast<unsigned char>(w[j])]);
    return RuleIndex::finish(h);
  }

  // The first word of ASCII bytes [from, from + m) that a trial hashed to h, verified against the
  // table: Done sets jumped; Walk: two first words share the hash.
  Jump findTrialWord(size_t from, size_t m, uint64_t h) {
    const RuleIndex::FirstWord* w = rules.findFirstWord(h);
    if (!w) return Jump::None;
    if (w->edge == RuleIndex::kNone) return Jump::Walk;
    if (w->len != m) return Jump::None;
    const char32_t* key = rules.firstWordKeys.data() + w->keyAt;
    for (size_t j = 0; j < m; ++j)
      if (lt.asciiFold[static_cast<unsigned char>(text[from + j])] != key[j]) return Jump::None;
    jumped = w;
    return Jump::Done;
  }

  // Whether no rule longer than a first word can match past its end, at byte q and position i:
  // the trie walked on from e, the edge into the word's node, over ASCII bytes as the rule stage
  // walks it. False also where that cannot be told here (a code point beyond ASCII).
  bool onlyFirstWordAt(const RuleIndex::Edge* e, size_t q, size_t i, size_t limit) const {
    const char* s = text.data();
    const size_t n = text.size();
    for (; q < n && i < limit; ++q, ++i) {
      const auto b = static_cast<unsigned char>(s[q]);
      if (b >= 0x80) return false;
      e = rules.next(e, lt.asciiFold[b]);
      if (!e) return true;
      if (e->best != RuleIndex::kNone) {
        // A rule ends here when the next code point is none or no word character.
        if (q + 1 >= n) return false;
        const auto c = static_cast<unsigned char>(s[q + 1]);
        if (c >= 0x80 || !(ct.flags[normApostrophe(c)] & kWord)) return false;
      }
    }
    return true;
  }

  // A word of ASCII bytes converted on trial in the ASCII loop: bytes [from, to), positions
  // [first, last), its trial letters written from letters on; hash is its prefilter hash.
  struct TrialWord {
    size_t from, to, first, last;
    char* letters;
    uint64_t hash;
  };

  // Where only one-word rules can match a trial word and it is not all capitals, the best one's
  // spelling, cased as matchCase does, replaces its letters (o moves to its end; room bytes are
  // free from the letters on), or the letters stand; the rule stage decides the rest. Positions
  // from limit on are protected.
  enum class Settle { Stands, Replaced, Stage };
  Settle settleTrialWord(const TrialWord& w, size_t limit, char*& o, size_t room) {
    const size_t m = w.to - w.from;
    const Jump j = m == 0 || m > 64 ? Jump::Walk : findTrialWord(w.from, m, w.hash);
    if (j == Jump::None) return Settle::Stands;
    if (j == Jump::Walk) return Settle::Stage;
    const Case how = caseOf(m, [&](size_t k) {
      return ct.flags[normApostrophe(static_cast<unsigned char>(text[w.from + k]))];
    });
    if (how == Case::Whole) return Settle::Stage;
    if (jumped->more && !onlyFirstWordAt(&rules.edges[jumped->edge], w.to, w.last, limit)) return Settle::Stage;
    if (jumped->best == RuleIndex::kNone) return Settle::Stands;
    const std::string_view r = rules.replacement(jumped->best);
    if (room < r.size() + 16) return Settle::Stage;
    size_t rest = 0;
    if (how == Case::First && !r.empty()) o += encode(toUpper(decodeUTF8(r, rest)), o);
    std::memcpy(o, r.data() + rest, r.size() - rest);
    o += r.size() - rest;
    return Settle::Replaced;
  }

  // The end of a trial word that the prefilter let through: its letters are written up to o, and
  // before is the code point ahead of it. Settled where it can be, else the rule stage runs from
  // the word's start. Unless a rule matched there (the members then hold the state after the
  // match), the ASCII loop goes on writing from the returned o. Out of line, so that the loop
  // keeps its registers.
  struct TrialEnd {
    char* o;
    bool matched;
  };
  [[gnu::noinline]] TrialEnd endTrialWord(const TrialWord& w, size_t limit, char32_t before, char* o) {
    char* const base = out.buf.data();
    char* settled = w.letters;
    switch (settleTrialWord(w, limit, settled, static_cast<size_t>(base + out.buf.size() - w.letters))) {
      case Settle::Stands:
        return {o, false};
      case Settle::Replaced:
        if (ends) {
          for (size_t k = w.first; k < w.last; ++k) ends[k] = static_cast<size_t>(settled - base);
        } else if (endLows) {
          for (size_t k = w.first; k < w.last; ++k) endLows[k] = static_cast<uint8_t>(settled - base);
          noteEntry(w.first, static_cast<size_t>(settled - w.letters));
        }
        return {settled, false};
      case Settle::Stage:
        break;
    }
    // Without a match the trial's letters stand.
    out.len = static_cast<size_t>(w.letters - base);
    pos = filterPassedAt = w.from;
    trialWordEnd = w.to;
    trialWordHash = w.hash;
    idx = w.first;
    prev = before;  // only read at a word start through its flags: a non-word character
    return {o, tryRules(limit)};
  }

  // jumpFirstWord for a first word of ASCII bytes that a trial has hashed: [pos, trialWordEnd).
  Jump jumpTrialWord(size_t limit, char32_t* src, const RuleIndex::Edge*& edge, Cp& cp, size_t& p, size_t& k) {
    const size_t m = trialWordEnd - pos;
    if (m > 64 || idx + m > limit) return Jump::Walk;
    const Jump j = findTrialWord(pos, m, trialWordHash);
    if (j != Jump::Done) return j;
    for (size_t at = 0; at < m; ++at) src[at] = normApostrophe(static_cast<unsigned char>(text[pos + at]));
    edge = &rules.edges[jumped->edge];
    p = trialWordEnd - 1;
    cp = read(p);
    k = m - 1;
    return Jump::Done;
  }

  // Tries every rule at a word start; returns whether one matched and was written.
  bool tryRules(size_t limit) {
    Cp cp = read(pos);
    const RuleIndex::Edge* edge = rules.first(fold(cp.c));
    if (!edge) return false;
    size_t p = pos, k = 0;
    char32_t src[64];
    uint32_t bestRank = RuleIndex::kNone;
    size_t bestM = 0, bestEnd = 0;
    char32_t bestLast = 0;
    bool walk = true;
    if (rules.filter) {
      Jump j = jumpFirstWord(limit, src, edge, cp, p, k);
      if (j == Jump::None) return false;
      if (j == Jump::Walk && pos != filterPassedAt && !mayMatch()) return false;
      if (j == Jump::Done && !jumped->more) {
        // Only rules of this one word; the code point after it is no word character.
        if (jumped->best == RuleIndex::kNone) return false;
        src[k] = cp.c;
        bestRank = jumped->best;
        bestM = k + 1;
        bestEnd = p + cp.len;
        bestLast = cp.c;
        walk = false;
      }
    }
    std::u32string longSrc;
    // cp is the code point at p, which edge has just read; src holds the k before it.
    while (walk) {
      if (k < 64) src[k] = cp.c;
      else {
        if (longSrc.empty()) longSrc.assign(src, 64);
        longSrc += cp.c;
      }
      p += cp.len;
      ++k;
      const Cp next = read(p);
      // A match must end the word: the next code point is none, or no word character.
      if (edge->best < bestRank && !(next.flags & kWord)) {
        bestRank = edge->best;
        bestM = k;
        bestEnd = p;
        bestLast = cp.c;
      }
      if (!next.len || idx + k >= limit) break;
      edge = rules.next(edge, fold(next.c));
      if (!edge) break;
      cp = next;
    }
    if (bestRank == RuleIndex::kNone) return false;
    const size_t before = out.len;
    matchCaseInto(longSrc.empty() ? src : longSrc.data(), bestM, rules.replacement(bestRank), out, ct);
    noteEntry(idx, out.len - before);
    if (ends || endLows) {
      for (size_t j = 0; j < bestM; ++j) end();
    } else {
      idx += bestM;
    }
    pos = bestEnd;
    prev = bestLast;
    return true;
  }

  // Capitals protection: a run of 2-6 capitals or digits that forms a whole word stays as is.
  bool tryCaps() {
    size_t p = pos, k = 0;
    Cp cp = read(p);
    while (k < 7 && (cp.flags & (kUpper | kDigit))) {
      p += cp.len;
      ++k;
      cp = read(p);
    }
    if (k < 2 || k > 6 || (cp.flags & kWord)) return false;
    // Capitals and digits are never apostrophe look-alikes nor invalid bytes: copy them.
    for (size_t j = 0; j < k; ++j) {
      size_t l;
      char32_t d = decodeAt(text, pos, l);
      out.put(text.data() + pos, l);
      end();
      pos += l;
      prev = d;
    }
    return true;
  }

  // The letter stage and everything around it, with the state in locals: output bytes are
  // written through char pointers, which may alias any member, so members would be reloaded
  // after every byte. The rare stages (rules, capitals) run as members between sync and reload.
  // End: the type of the per-position slots, void for none.
  template <bool LatToCyr, class End>
  void run() {
    constexpr bool WithEnds = !std::is_void_v<End>;
    [[maybe_unused]] End* const slots = endSlots<End>();
    const char* const s = text.data();
    const size_t n = text.size();
    char* base = out.buf.data();
    char* o = base + out.len;
    char* oEnd = base + out.buf.size();
    size_t p = pos, i = idx;
    char32_t pv = prev;
    size_t li = 0, limit = SIZE_MAX, linkEnd = SIZE_MAX;  // the next protected range
    auto nextLink = [&] {
      while (li < links.size() && links[li].second <= i) ++li;
      limit = li < links.size() ? links[li].first : SIZE_MAX;
      linkEnd = li < links.size() ? links[li].second : SIZE_MAX;
    };
    auto sync = [&] {
      out.len = static_cast<size_t>(o - base);
      pos = p;
      idx = i;
      prev = pv;
    };
    auto reload = [&] {
      base = out.buf.data();
      o = base + out.len;
      oEnd = base + out.buf.size();
      p = pos;
      i = idx;
      pv = prev;
    };
    auto endPos = [&] {
      if constexpr (WithEnds) slots[i] = static_cast<End>(o - base);
      ++i;
    };
    auto copyRaw = [&](const Cp& cp) {
      // An invalid byte is written as U+FFFD; anything else as its own bytes.
      if (cp.len != 1) {
        std::memcpy(o, s + p, cp.len);
        o += cp.len;
      } else if (cp.in == 0xFFFD) {
        o += encode(cp.in, o);
      } else {
        *o++ = s[p];
      }
    };
    auto putVal = [&](const Val& v, int variant) {
      std::memcpy(o, v.bytes[variant], 8);
      o += v.len[variant];
    };
    // Each code point's properties are looked up once, when it is read as the look-ahead.
    auto decode = [&](size_t at) __attribute__((always_inline)) { return read(at); };
    enum { asciiPairsDone, asciiPairsAgain };
    uint8_t pvFlags = flags(pv);
    char32_t pvLower = lower(pv);
    auto setPrev = [&](const Cp& cp) {
      pv = cp.c;
      pvFlags = cp.flags;
      pvLower = cp.lc;
    };

    nextLink();
    const bool haveRules = !rules.empty(), caps = opt.ProtectCaps;
    // The ASCII bytes that need the general path at a word start (a rule, without the
    // prefilter), and those that may start a rule.
    const bool trials = haveRules && rules.filter;
    bool startsSpecial[128], startsRule[128];
    for (unsigned b = 0; b < 128; ++b) {
      char32_t c = normApostrophe(b);
      startsRule[b] = haveRules && rules.first(fold(c));
      startsSpecial[b] = startsRule[b] && !trials;
    }

    // Pairs of ASCII bytes go through one table while no capitals protection or rule can begin
    // at the first; both positions must be unprotected. With Trial, a word that may start
    // a rule is converted on trial; at its end its bytes are hashed for the prefilter. When the
    // filter lets it through, the word is settled here or the rule stage runs from its start,
    // and the trial's letters stand unless a rule matched.
    auto asciiPairs = [&]<bool Trial>() __attribute__((always_inline)) {
      // Copies in registers: the captured ones would be kept in memory around the rule call.
      size_t P = p, I = i, lim = limit;
      char* O = o;
      const char* const end = oEnd;
      uint8_t last = pvFlags;
      size_t trialP = SIZE_MAX, trialI = 0;
      char* trialO = nullptr;
      while (P + 1 < n && I + 1 < lim && end - O >= 8) {
        auto b = static_cast<unsigned char>(s[P]), nb = static_cast<unsigned char>(s[P + 1]);
        if ((b | nb) >= 0x80) break;
        const AsciiPair* e = &lt.pairs[b][nb];
        if (!(last & kWord)) {
          if (startsSpecial[b]) break;
          // Capitals protection needs two capitals or digits at least.
          if (caps && (ct.flags[b] & kUpper) && (ct.flags[nb] & (kUpper | kDigit))) break;
          if ((b | 0x20) == 'e') e = &lt.eStartPair[b == 'E'];
          if constexpr (Trial) {
            if (startsRule[b]) {
              trialP = P;
              trialI = I;
              trialO = O;
            }
          }
        }
        if (e->check) [[unlikely]] {
          if (!e->yo && !e->ts) break;
          // "yo" before an apostrophe is y + o', "ts" before "i" may be ц, and before a byte
          // beyond ASCII either may differ (a look-alike, İ): all go to the general path, which
          // keeps this loop small.
          if (P + 2 < n) {
            const auto after = static_cast<unsigned char>(s[P + 2]);
            if (after >= 0x80 || (e->yo ? normApostrophe(after) == U'\'' : (after | 0x20) == 'i')) break;
          }
        }
        if constexpr (Trial) {
          // The trial word [trialP, P) ends before a byte that is no word character; both bytes
          // of a digraph are.
          if (trialP != SIZE_MAX && !(e->flags & kWord)) {
            const uint64_t h = hashAscii(s + trialP, P - trialP);
            if (rules.mayHaveFirstWord(h)) {
              const TrialEnd r = endTrialWord({trialP, P, trialI, I, trialO, h}, lim, pv, O);
              if (r.matched) {
                reload();
                pvFlags = flags(pv);
                pvLower = lower(pv);
                return asciiPairsAgain;
              }
              O = r.o;
            }
            trialP = SIZE_MAX;
          }
        }
        if (e->apostrophe && (last & kLetter) && (ct.flags[nb] & kLetter)) {
          const int variant = (last & ct.flags[nb] & kUpper) ? 1 : 0;  // Ъ between two capitals
          std::memcpy(O, lt.hardSign.bytes[variant], 2);
          O += lt.hardSign.len[variant];
        } else {
          std::memcpy(O, e->out, 2);
          O += e->len;
        }
        if constexpr (WithEnds) {
          // A digraph's second position is empty; a single's is written again next round.
          slots[I] = slots[I + 1] = static_cast<End>(O - base);
        }
        I += e->width;
        P += e->width;
        last = e->flags;
      }
      if constexpr (Trial) {
        if (trialP != SIZE_MAX) {  // left before the word's end
          P = trialP;
          I = trialI;
          O = trialO;
        }
      }
      p = P;
      i = I;
      o = O;
      return asciiPairsDone;
    };
    Cp cur = decode(p);
    while (p < n) {
      // 16 bytes: the most one position writes here (an 8-byte table copy, a 4-byte copy).
      if (oEnd - o < 16) {
        sync();
        out.room(16);
        reload();
      }
      if (i >= linkEnd) nextLink();
      const char32_t c = cur.c;
      if (i >= limit) {
        copyRaw(cur);
        endPos();
        p += cur.len;
        setPrev(cur);
        cur = decode(p);
        continue;
      }
      if constexpr (LatToCyr) {
        if (cur.len == 1) {
          const size_t from = p;
          if (trials) {
            while (asciiPairs.template operator()<true>() == asciiPairsAgain) {
            }
          } else {
            asciiPairs.template operator()<false>();
          }
          if (p != from) {
            setPrev(decode(p - 1));
            cur = decode(p);
            continue;
          }
        }
      }
      const bool wordStart = !(pvFlags & kWord);
      const bool isUpper = cur.flags & kUpper;
      if (wordStart && ((haveRules && rules.first(fold(c))) || (caps && isUpper))) {
        sync();
        bool taken = (haveRules && tryRules(limit)) || (caps && isUpper && tryCaps());
        reload();
        if (taken) {
          pvFlags = flags(pv);
          pvLower = lower(pv);
          cur = decode(p);
          continue;
        }
      }
      const Cp next = decode(p + cur.len);
      const char32_t lc = cur.lc;
      const Val* v = nullptr;
      if constexpr (LatToCyr) {
        if (lc < 128) {
          // A digraph never takes in a protected position.
          if (next.len && i + 1 < limit) {
            int d = next.lc < 128 ? lt.digraph[lc][next.lc] : -1;
            // "yo" before an apostrophe: y alone, so that "o'" makes ў.
            if (d == kDigraphYo && read(p + cur.len + next.len).c == U'\'') d = -1;
            if (d == kDigraphTs && !beforeIAndVowel(p + cur.len + next.len)) d = -1;
            if (d >= 0) {
              putVal(lt.digraphVal[d], isUpper ? 1 : 0);
              endPos();
              endPos();
              p += cur.len + next.len;
              setPrev(next);
              cur = decode(p);
              continue;
            }
          }
          int variant = isUpper ? 1 : 0;
          if (lc == U'\'') {
            if (i > 0 && (pvFlags & kLetter) && (next.flags & kLetter)) {
              v = &lt.hardSign;
              variant = (pvFlags & next.flags & kUpper) ? 1 : 0;  // Ъ between two capitals
            }
          } else if (lc == U'e' && wordStart) {
            v = &lt.eStart;
          } else if (lt.single[lc].len[0]) {
            v = &lt.single[lc];
          }
          if (v) putVal(*v, variant);
          else if (lc == U'\'') copyRaw(cur);
        }
      } else {
        int e = lc >= 0x400 && lc < 0x500 ? yt.index[lc - 0x400] : -1;
        if (e >= 0) {
          v = &yt.vals[e];
          if (lc == 0x435 && (wordStart || yt.isVowel(pvLower))) v = &yt.ye;
          int variant = 0;
          if (isUpper) variant = (i > 0 && (pvFlags & kUpper)) || (next.flags & kUpper) ? 2 : 1;
          putVal(*v, variant);
        }
      }
      if (!v && !(LatToCyr && lc == U'\'')) {
        // No table value: the normalised code point itself.
        if (c == cur.in) copyRaw(cur);
        else o += encode(c, o);
      }
      endPos();
      p += cur.len;
      setPrev(cur);
      cur = next;
    }
    sync();
  }
};

// The converted text; with ends, one slot per position; with endLows, one byte per position and
// longEntries.
std::string convert(std::string_view text, Direction direction, const SmartOptions& options, size_t* ends,
                    uint8_t* endLows = nullptr, std::vector<std::pair<size_t, size_t>>* longEntries = nullptr) {
  const bool latToCyr = direction == Direction::LatToCyr;
  Out out;
  out.reserveRoom(latToCyr ? text.size() * 2 + 16 : text.size() + text.size() / 8 + 16);
  // The rules go the way the letters go: their sources are in the script being converted.
  static const RuleIndex noRules;
  std::shared_ptr<const RuleIndex> index;
  if (!options.Rules.empty()) index = sharedRuleIndex(options.Rules, !latToCyr);
  Engine e{text, latToCyr, options, out, ends, endLows, longEntries, index ? *index : noRules};
  if (options.ProtectLinks && !linkFree(text)) {
    std::string normalized;
    e.links = findLinks(normalizeUTF8(text, normalized) ? std::string_view(normalized) : text);
  }
  if (ends) latToCyr ? e.run<true, size_t>() : e.run<false, size_t>();
  else if (endLows) latToCyr ? e.run<true, uint8_t>() : e.run<false, uint8_t>();
  else latToCyr ? e.run<true, void>() : e.run<false, void>();
  out.buf.resize(out.len);
  return std::move(out.buf);
}

}  // namespace

std::string smartText(std::string_view text, Direction direction, const SmartOptions& options) {
  return convert(text, direction, options, nullptr);
}

SmartChunkList smartChunks(std::string_view text, Direction direction, const SmartOptions& options) {
  SmartChunkList list;
  size_t positions = smartPositionCount(text);
  list.Ends.reserve(positions);
  adviseLargeWrite(list.Ends.data(), positions * sizeof(size_t));
  list.Ends.resize(positions);
  list.Text = convert(text, direction, options, list.Ends.data());
  return list;
}

SmartCompactChunks smartCompactChunks(std::string_view text, Direction direction, const SmartOptions& options) {
  SmartCompactChunks list;
  const size_t positions = smartPositionCount(text);
  list.EndLows.reserve(positions);
  adviseLargeWrite(list.EndLows.data(), positions);
  list.EndLows.resize(positions);
  list.Text = convert(text, direction, options, nullptr, list.EndLows.data(), &list.Long);
  return list;
}

size_t SmartEntryCursor::skip(size_t n) {
  const uint8_t* low = chunks_.EndLows.data();
  const auto& longs = chunks_.Long;
  const size_t end = std::min(chunks_.size(), position_ + std::min(n, chunks_.size()));
  while (position_ < end) {
    const size_t longAt = nextLong_ < longs.size() ? longs[nextLong_].first : SIZE_MAX;
    const size_t stop = std::min(end, longAt);
    // An entry's length is the step between two low bytes, taken modulo 256.
    size_t k = position_, sum = 0;
    if (k == 0 && k < stop) sum += low[k++];
    for (; k < stop; ++k) sum += static_cast<uint8_t>(low[k] - low[k - 1]);
    offset_ += sum;
    position_ = stop;
    if (position_ == longAt && position_ < end) {
      offset_ += longs[nextLong_++].second;
      ++position_;
    }
  }
  return offset_;
}

size_t smartPositionCount(std::string_view text) { return codePointCount(text); }

std::string normalizeApostrophes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = decodeUTF8(text, i);
    char32_t n = normApostrophe(c);
    // Everything else stays as it is, invalid bytes included.
    if (n != c) out += '\'';
    else out.append(text.substr(at, i - at));
  }
  return out;
}

std::string matchCase(std::string_view source, std::string_view target) {
  std::u32string src;
  for (size_t i = 0; i < source.size();) src += decodeUTF8(source, i);
  Out out;
  matchCaseInto(src.data(), src.size(), target, out);
  out.buf.resize(out.len);
  return std::move(out.buf);
}

bool wordRune(char32_t c) { return isWord(c); }
