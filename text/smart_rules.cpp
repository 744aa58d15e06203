/*
 * Builds the rule index for one conversion direction. Rules are ranked longest first. Each source
 * is decoded, apostrophe-normalised and case-folded into one shared code-point buffer, and the
 * sorted sources become a trie of linked nodes. That trie is then flattened into ix.edges, where
 * each node's children sit in one slice that the parent's edge points to. A direct table covers
 * root edges below kDirect, and a two-bit Bloom filter holds the hashed first word of each source.
 */
#include "text/smart_rules.h"

#include <algorithm>
#include <numeric>

#include "core/utf.h"
#include "text/smart_unicode.h"

namespace smart {
namespace {

// decodeUTF8 advances i itself, so the loop has no increment of its own.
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
  if (rules.empty()) return ix;

  std::vector<size_t> lengths(rules.size());
  // Both spellings are counted whatever the direction, so a rule's rank is the same for cyrToLat
  // and for the reverse.
  for (size_t r = 0; r < rules.size(); ++r)
    lengths[r] = smartPositionCount(rules[r].Latin) + smartPositionCount(rules[r].Cyrillic);
  std::vector<uint32_t> order(rules.size());
  std::iota(order.begin(), order.end(), 0u);
  // stable_sort keeps list order among equal lengths; rank r is the r-th entry of order, and a
  // lower rank wins.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return lengths[a] > lengths[b]; });

  // Folded sources, by rank, in one buffer; then sorted, so that the trie is built in
  // depth-first order.
  struct Source {
    uint32_t at, len, rank;
  };
  std::vector<char32_t> keys;
  std::vector<Source> sources;
  sources.reserve(rules.size());
  ix.replacement.reserve(rules.size());
  std::vector<uint64_t> firstHashes;
  firstHashes.reserve(rules.size());
  for (uint32_t rank = 0; rank < order.size(); ++rank) {
    const Exception& rule = rules[order[rank]];
    const std::string& source = cyrToLat ? rule.Cyrillic : rule.Latin;
    const std::string& target = cyrToLat ? rule.Latin : rule.Cyrillic;
    // A target that is not valid UTF-8 is rebuilt by decoding and re-encoding it, and the result
    // is kept in ownReplacements.
    if (isValidUTF8(target)) {
      ix.replacement.emplace_back(target);
    } else {
      ix.ownReplacements.push_back(encodeAll(decodeAll(target)));
      ix.replacement.emplace_back(ix.ownReplacements.back());
    }
    // An empty source has already taken its replacement slot, so replacement stays indexed by
    // rank; it gets no key, hash or trie path.
    if (source.empty()) continue;
    Source s{static_cast<uint32_t>(keys.size()), 0, rank};
    uint64_t h = RuleIndex::kSeed;
    bool inFirst = true;
    for (size_t i = 0; i < source.size();) {
      char32_t c = decodeUTF8(source, i);
      char32_t n = normApostrophe(c);
      char32_t f = foldCase(n);
      // A single code point flagged kFoldShift in any source turns the prefilter off for the whole
      // index.
      if (charFlags(c) & kFoldShift) ix.filter = false;
      // Only the leading run of word characters is hashed; the first non-word character ends it
      // for good.
      if (inFirst && (charFlags(n) & kWord)) h = RuleIndex::mix(h, f);
      else inFirst = false;
      keys.push_back(f);
    }
    s.len = static_cast<uint32_t>(keys.size()) - s.at;
    firstHashes.push_back(RuleIndex::finish(h));
    sources.push_back(s);
  }
  auto key = [&](const Source& s) { return std::u32string_view(keys.data() + s.at, s.len); };
  // Sorting by key puts shared prefixes next to each other and orders equal keys by rank.
  std::sort(sources.begin(), sources.end(), [&](const Source& a, const Source& b) {
    auto ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a.rank < b.rank;
  });

  // A trie of plain nodes first, in depth-first order (children chained in code-point order).
  struct Node {
    char32_t cp{0};
    uint32_t firstChild{0}, nextSibling{0}, best{RuleIndex::kNone}, children{0};
  };
  std::vector<Node> nodes(1);
  std::vector<uint32_t> path{0};       // nodes along the previous source; path[d] at depth d
  std::vector<uint32_t> lastChild{0};  // per depth: the last child added under path[d]
  std::u32string_view prev;
  for (const Source& src : sources) {
    std::u32string_view k = key(src);
    size_t common = 0;
    while (common < prev.size() && common < k.size() && prev[common] == k[common]) ++common;
    path.resize(common + 1);
    lastChild.resize(common + 1);
    for (size_t d = common; d < k.size(); ++d) {
      uint32_t parent = path[d];
      auto id = static_cast<uint32_t>(nodes.size());
      nodes.push_back({k[d]});
      // Keys arrive sorted, so each new child has the largest code point so far under its parent,
      // and appending keeps siblings in code-point order.
      if (lastChild[d] == 0) nodes[parent].firstChild = id;
      else nodes[lastChild[d]].nextSibling = id;
      ++nodes[parent].children;
      lastChild[d] = id;
      path.push_back(id);
      lastChild.push_back(0);
    }
    uint32_t node = path[k.size()];
    // A duplicate key adds no nodes and ends on the same node; min keeps the lowest rank.
    nodes[node].best = std::min(nodes[node].best, src.rank);
    prev = k;
  }

  // Then the edges: the children of each node side by side, so a lookup reads one slice.
  std::vector<uint32_t> begin(nodes.size() + 1, 0);
  // These are prefix sums of the child counts: node n's children take edges from begin[n] up to
  // begin[n+1], so each edge can carry its child's slice bounds.
  for (size_t n = 0; n < nodes.size(); ++n) begin[n + 1] = begin[n] + nodes[n].children;
  ix.edges.resize(begin.back());
  for (size_t n = 0; n < nodes.size(); ++n) {
    uint32_t at = begin[n];
    for (uint32_t c = nodes[n].firstChild; c != 0; c = nodes[c].nextSibling)
      ix.edges[at++] = {nodes[c].cp, nodes[c].best, begin[c], begin[c + 1]};
  }
  ix.rootBegin = begin[0];
  ix.rootEnd = begin[1];
  ix.rootDirect.assign(RuleIndex::kDirect, 0);
  for (uint32_t e = ix.rootBegin; e < ix.rootEnd; ++e)
    if (ix.edges[e].cp < RuleIndex::kDirect) ix.rootDirect[ix.edges[e].cp] = e + 1;

  // About 16 bits per first word: a few false hits in a hundred, and it stays in the cache.
  uint64_t bitCount = 4096;
  while (bitCount < firstHashes.size() * 16) bitCount <<= 1;
  // bitCount is a power of two, at least 4096 and at least 16 per hash. For example, 300 hashes
  // need 4800 bits, which gives 8192 bits in 128 words.
  ix.bloomMask = bitCount - 1;
  ix.bloom.assign(bitCount / 64, 0);
  for (uint64_t h : firstHashes) {
    // Each hash sets two bits: one from its low bits and one from its bits from 32 upward.
    uint64_t a = h & ix.bloomMask, b = (h >> 32) & ix.bloomMask;
    ix.bloom[a >> 6] |= uint64_t{1} << (a & 63);
    ix.bloom[b >> 6] |= uint64_t{1} << (b & 63);
  }
  return ix;
}

}  // namespace smart
