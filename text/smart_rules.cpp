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
  ix.best.push_back(RuleIndex::kNone);
  if (rules.empty()) return ix;

  std::vector<size_t> lengths(rules.size());
  for (size_t r = 0; r < rules.size(); ++r)
    lengths[r] = decodeAll(rules[r].Latin).size() + decodeAll(rules[r].Cyrillic).size();
  std::vector<uint32_t> order(rules.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return lengths[a] > lengths[b]; });

  // Edges are gathered first, then hashed once the table size is known.
  struct Edge { uint32_t node; char32_t cp; uint32_t child; };
  std::vector<Edge> edges;
  std::vector<std::vector<std::pair<char32_t, uint32_t>>> kids(1);
  ix.rootDirect.assign(RuleIndex::kDirect, 0);
  std::vector<uint64_t> firstHashes;
  for (uint32_t rank = 0; rank < order.size(); ++rank) {
    const Exception& rule = rules[order[rank]];
    const std::string& source = cyrToLat ? rule.Cyrillic : rule.Latin;
    const std::string& target = cyrToLat ? rule.Latin : rule.Cyrillic;
    ix.replacement.push_back(encodeAll(decodeAll(target)));
    std::u32string src = decodeAll(source);
    if (src.empty()) continue;
    uint64_t h = RuleIndex::kSeed;
    bool inFirst = true;
    for (char32_t c : src) {
      uint8_t fl = charFlags(c);
      if (fl & kFoldShift) ix.filter = false;
      if (inFirst && (charFlags(normApostrophe(c)) & kWord)) h = RuleIndex::mix(h, foldCase(normApostrophe(c)));
      else inFirst = false;
    }
    firstHashes.push_back(RuleIndex::finish(h));
    uint32_t node = 0;
    for (char32_t c : src) {
      char32_t f = foldCase(normApostrophe(c));
      uint32_t next = 0;
      for (auto& [cp, ch] : kids[node])
        if (cp == f) { next = ch; break; }
      if (next == 0) {
        next = static_cast<uint32_t>(ix.best.size());
        ix.best.push_back(RuleIndex::kNone);
        kids.emplace_back();
        kids[node].emplace_back(f, next);
        if (node == 0 && f < RuleIndex::kDirect) ix.rootDirect[f] = next;
        else edges.push_back({node, f, next});
      }
      node = next;
    }
    ix.best[node] = std::min(ix.best[node], rank);
  }

  if (!edges.empty()) {
    uint64_t cap = 16;
    int bits = 4;
    while (cap < edges.size() * 2) cap <<= 1, ++bits;
    ix.shift = 64 - bits;
    ix.mask = cap - 1;
    ix.slotKey.assign(cap, 0);
    ix.slotChild.assign(cap, 0);
    for (const Edge& e : edges) {
      // A key of 0 would need node 0 and cp 0: such an edge lies in rootDirect, never here.
      uint64_t key = (uint64_t{e.node} << 32) | e.cp;
      uint64_t h = (key * 0x9E3779B97F4A7C15ull) >> ix.shift;
      while (ix.slotKey[h] != 0) h = (h + 1) & ix.mask;
      ix.slotKey[h] = key;
      ix.slotChild[h] = e.child;
    }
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
