#include "text/smart_rules.h"

#include <algorithm>
#include <numeric>

#include "core/utf.h"
#include "text/smart_unicode.h"

namespace smart {
namespace {

std::u32string decodeAll(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += decodeUTF8(s, i);
  return out;
}

std::string encodeAll(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) appendUTF8(out, c);
  return out;
}

}  // namespace

RuleIndex buildRuleIndex(const std::vector<Exception>& rules, bool cyrToLat) {
  RuleIndex ix;
  ix.nodes.emplace_back();
  if (rules.empty()) return ix;

  std::vector<size_t> lengths(rules.size());
  for (size_t r = 0; r < rules.size(); ++r)
    lengths[r] = smartPositionCount(rules[r].Latin) + smartPositionCount(rules[r].Cyrillic);
  std::vector<uint32_t> order(rules.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return lengths[a] > lengths[b]; });

  // Folded sources, by rank; then sorted, so that the trie is built in depth-first order.
  struct Source {
    std::u32string key;
    uint32_t rank;
  };
  std::vector<Source> sources;
  sources.reserve(rules.size());
  ix.replacement.reserve(rules.size());
  std::vector<uint64_t> firstHashes;
  for (uint32_t rank = 0; rank < order.size(); ++rank) {
    const Exception& rule = rules[order[rank]];
    const std::string& source = cyrToLat ? rule.Cyrillic : rule.Latin;
    const std::string& target = cyrToLat ? rule.Latin : rule.Cyrillic;
    ix.replacement.push_back(isValidUTF8(target) ? target : encodeAll(decodeAll(target)));
    if (source.empty()) continue;
    Source s{{}, rank};
    uint64_t h = RuleIndex::kSeed;
    bool inFirst = true;
    for (size_t i = 0; i < source.size();) {
      char32_t c = decodeUTF8(source, i);
      char32_t n = normApostrophe(c);
      char32_t f = foldCase(n);
      if (charFlags(c) & kFoldShift) ix.filter = false;
      if (inFirst && (charFlags(n) & kWord)) h = RuleIndex::mix(h, f);
      else inFirst = false;
      s.key += f;
    }
    firstHashes.push_back(RuleIndex::finish(h));
    sources.push_back(std::move(s));
  }
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
    return a.key != b.key ? a.key < b.key : a.rank < b.rank;
  });

  ix.rootDirect.assign(RuleIndex::kDirect, 0);
  std::vector<uint32_t> path{0};  // nodes along the previous source; path[d] at depth d
  std::vector<uint32_t> lastChild{0};  // per depth: the last child added under path[d]
  const std::u32string* prev = nullptr;
  for (const Source& s : sources) {
    size_t common = 0;
    if (prev)
      while (common < prev->size() && common < s.key.size() && (*prev)[common] == s.key[common]) ++common;
    path.resize(common + 1);
    lastChild.resize(common + 1);
    for (size_t d = common; d < s.key.size(); ++d) {
      uint32_t parent = path[d];
      auto id = static_cast<uint32_t>(ix.nodes.size());
      ix.nodes.push_back({s.key[d], 0, 0, RuleIndex::kNone});
      if (lastChild[d] == 0) ix.nodes[parent].firstChild = id;
      else ix.nodes[lastChild[d]].nextSibling = id;
      lastChild[d] = id;
      if (parent == 0 && s.key[d] < RuleIndex::kDirect) ix.rootDirect[s.key[d]] = id;
      path.push_back(id);
      lastChild.push_back(0);
    }
    uint32_t node = path[s.key.size()];
    ix.nodes[node].best = std::min(ix.nodes[node].best, s.rank);
    prev = &s.key;
  }

  uint64_t cap = 16;
  int bits = 4;
  while (cap < firstHashes.size() * 2) cap <<= 1, ++bits;
  ix.wordShift = 64 - bits;
  ix.wordMask = cap - 1;
  ix.firstWords.assign(cap, 0);
  for (uint64_t h : firstHashes) {
    uint64_t s = (h * 0x9E3779B97F4A7C15ull) >> ix.wordShift;
    while (ix.firstWords[s] != 0 && ix.firstWords[s] != h) s = (s + 1) & ix.wordMask;
    ix.firstWords[s] = h;
  }
  return ix;
}

}  // namespace smart
