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

  // Nodes in depth-first order, so a node's first child is the next node; siblings are chained
  // in code-point order. Node 0 is the root.
  struct Node {
    char32_t cp{0};
    uint32_t firstChild{0};   // 0 = none
    uint32_t nextSibling{0};  // 0 = none
    uint32_t best{kNone};     // rank of the best rule ending here
  };
  std::vector<Node> nodes;
  std::vector<uint32_t> rootDirect;      // root edges by code point below kDirect; 0 = none
  std::vector<std::string> replacement;  // per rank: the replacement spelling (valid UTF-8)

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

  bool empty() const { return nodes.size() <= 1; }
  // The child of node along folded code point f, or 0 when there is none.
  uint32_t child(uint32_t node, char32_t f) const {
    if (node == 0 && f < kDirect) return rootDirect.empty() ? 0 : rootDirect[f];
    for (uint32_t c = nodes[node].firstChild; c != 0; c = nodes[c].nextSibling) {
      if (nodes[c].cp == f) return c;
      if (nodes[c].cp > f) break;
    }
    return 0;
  }
};

// Ranks follow the rule order of the engine: longest first by the code points of both spellings
// together, ties in list order. Sources are Cyrillic when cyrToLat, else Latin; empty ones are
// left out, since they never match.
RuleIndex buildRuleIndex(const std::vector<Exception>& rules, bool cyrToLat);

}  // namespace smart
