#pragma once
// The dictionary rules of one conversion, indexed for the rule stage: a trie over the folded,
// apostrophe-normalised code points of each rule's source spelling. Walking it from a word start
// finds every rule that could match there in one pass over the text, however many rules exist.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/engine/exception.h"

namespace smart {

struct RuleIndex {
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr char32_t kDirect = 0x500;  // root edges below this are a plain array

  // One trie edge: the folded code point it reads, the best rule ending after it, and the
  // slice of edges leaving the node it leads to (sorted by code point).
  struct Edge {
    char32_t cp{0};
    uint32_t best{kNone};  // rank of the best rule whose source ends here
    uint32_t begin{0};
    uint32_t end{0};
    uint32_t wide{0};      // for a node of many children: its Wide + 1, else 0
  };
  std::vector<Edge> edges;
  // A node of many children is looked up by code point in a table rather than searched:
  // slots[at + cp - lo] holds the child's edge + 1, or 0.
  struct Wide {
    char32_t lo;
    uint32_t span;
    uint32_t at;
  };
  static constexpr uint32_t kWideFrom = 8, kWideSpan = 512;
  std::vector<Wide> wides;
  std::vector<uint32_t> slots;
  uint32_t rootBegin{0}, rootEnd{0};
  std::vector<uint32_t> rootDirect;      // root edge + 1 by code point below kDirect; 0 = none
  // Per rank: the replacement spelling, mended into valid UTF-8, back to back; replacementEnds[r]
  // is the offset just past rank r's.
  std::string replacementBytes;
  std::vector<size_t> replacementEnds;
  std::string_view replacement(uint32_t rank) const {
    size_t b = rank == 0 ? 0 : replacementEnds[rank - 1];
    return std::string_view(replacementBytes).substr(b, replacementEnds[rank] - b);
  }

  // Prefilter: a Bloom filter of each source's first word (its longest prefix of word
  // characters, folded). A rule can match only where the text's word at that position is in it.
  // Blocked: both of a hash's bits lie in one 64-bit word, so a test reads one word.
  std::vector<uint64_t> bloom;
  uint64_t bloomMask{0};  // word count - 1
  // Whether the prefilter (and the first-word table) is used: not when a source holds a code
  // point it cannot judge.
  bool filter{true};

  static constexpr uint64_t kSeed = 0xcbf29ce484222325ull;
  static uint64_t mix(uint64_t h, char32_t f) { return (h ^ f) * 0x100000001b3ull; }
  static uint64_t finish(uint64_t h) { return h ^ (h >> 29); }
  static uint64_t bloomBits(uint64_t h) { return uint64_t{1} << (h & 63) | uint64_t{1} << ((h >> 6) & 63); }
  bool mayHaveFirstWord(uint64_t h) const {
    uint64_t bits = bloomBits(h);
    return (bloom[(h >> 40) & bloomMask] & bits) == bits;
  }

  // Every distinct first word of the sources, by its hash (open addressing): the edge into the
  // trie node after it, and its folded code points at firstWordKeys[keyAt, keyAt + len). edge is
  // kNone where two first words share a hash. Empty when the prefilter is off.
  struct FirstWord {
    uint64_t hash{0};
    uint32_t keyAt{0}, len{0}, edge{kNone};
    uint32_t best{kNone};  // that edge's best rank,
    bool more{false};      // and whether a rule goes on past it: a one-word match reads no edge
    bool used{false};
  };
  std::vector<FirstWord> firstWords;
  std::vector<char32_t> firstWordKeys;
  const FirstWord* findFirstWord(uint64_t h) const {
    if (firstWords.empty()) return nullptr;
    const size_t mask = firstWords.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      if (!firstWords[i].used) return nullptr;
      if (firstWords[i].hash == h) return &firstWords[i];
    }
  }

  bool empty() const { return edges.empty(); }
  // The edge from the root along folded code point f, or null.
  const Edge* first(char32_t f) const {
    if (f < kDirect) return rootDirect.empty() || rootDirect[f] == 0 ? nullptr : &edges[rootDirect[f] - 1];
    return find(rootBegin, rootEnd, f);
  }
  // The edge after e along f, or null.
  const Edge* next(const Edge* e, char32_t f) const {
    if (e->wide) {
      const Wide& w = wides[e->wide - 1];
      uint32_t d = f - w.lo;  // wraps below lo
      uint32_t x = d < w.span ? slots[w.at + d] : 0;
      return x ? &edges[x - 1] : nullptr;
    }
    return find(e->begin, e->end, f);
  }

  const Edge* find(uint32_t begin, uint32_t end, char32_t f) const {
    const Edge* b = edges.data() + begin;
    const Edge* e = edges.data() + end;
    const Edge* last = e;
    if (e - b > 8) {
      while (b < e) {
        const Edge* m = b + (e - b) / 2;
        if (m->cp < f) b = m + 1;
        else e = m;
      }
      return b < last && b->cp == f ? b : nullptr;
    }
    for (; b < e; ++b)
      if (b->cp == f) return b;
    return nullptr;
  }
};

// Ranks follow the rule order of the engine: longest first by the code points of both spellings
// together, ties in list order. Sources are Cyrillic when cyrToLat, else Latin; empty ones are
// left out, since they never match.
RuleIndex buildRuleIndex(const std::vector<Exception>& rules, bool cyrToLat);

// The same index, shared: the last dictionaries indexed are kept, so that converting again with
// the same rules (every keystroke of the text page) does not index them again. Thread-safe; the
// index is read-only.
std::shared_ptr<const RuleIndex> sharedRuleIndex(const std::vector<Exception>& rules, bool cyrToLat);

}  // namespace smart
