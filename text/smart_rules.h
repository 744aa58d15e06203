#pragma once
// The dictionary rules of one conversion, indexed for the rule stage: a trie over the folded,
// apostrophe-normalised code points of each rule's source spelling. Walking it from a word start
// finds every rule that could match there in one pass over the text, however many rules exist.
#include <cstdint>
#include <string>
#include <vector>

#include "text/smart.h"

namespace smart {

struct RuleIndex {
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr char32_t kDirect = 0x500;  // root edges below this are a plain array

  std::vector<uint32_t> best;              // per node: rank of the best rule ending there, or kNone
  std::vector<std::string> replacement;    // per rank: the replacement spelling (valid UTF-8)
  std::vector<uint32_t> rootDirect;        // root edges by code point below kDirect; 0 = none
  std::vector<uint64_t> slotKey;           // other edges: open addressing on (node << 32 | cp)
  std::vector<uint32_t> slotChild;
  uint64_t mask{0};
  int shift{64};

  // Prefilter: hashes of each source's first word (its longest prefix of word characters,
  // folded). A rule can match only where the text's word at that position hashes the same.
  std::vector<uint64_t> firstWords;  // open addressing, 0 = empty slot
  uint64_t wordMask{0};
  int wordShift{64};
  bool filter{true};  // false when a source holds a code point the prefilter cannot judge

  static constexpr uint64_t kSeed = 0xcbf29ce484222325ull;
  static uint64_t mix(uint64_t h, char32_t f) { return (h ^ f) * 0x100000001b3ull; }
  static uint64_t finish(uint64_t h) { return (h ^ (h >> 29)) | 1; }
  bool hasFirstWord(uint64_t h) const {
    for (uint64_t s = (h * 0x9E3779B97F4A7C15ull) >> wordShift;; s = (s + 1) & wordMask) {
      if (firstWords[s] == h) return true;
      if (firstWords[s] == 0) return false;
    }
  }

  bool empty() const { return best.size() <= 1; }
  // The child of node along folded code point f, or 0 when there is none (0 is the root).
  uint32_t child(uint32_t node, char32_t f) const {
    if (node == 0 && f < kDirect) return rootDirect[f];
    if (slotKey.empty()) return 0;
    uint64_t key = (uint64_t{node} << 32) | f;
    for (uint64_t h = (key * 0x9E3779B97F4A7C15ull) >> shift;; h = (h + 1) & mask) {
      if (slotKey[h] == key) return slotChild[h];
      if (slotKey[h] == 0) return 0;
    }
  }
};

// Ranks follow the rule order of the engine: longest first by the code points of both spellings
// together, ties in list order. Sources are Cyrillic when cyrToLat, else Latin; empty ones are
// left out, since they never match.
RuleIndex buildRuleIndex(const std::vector<Exception>& rules, bool cyrToLat);

}  // namespace smart
