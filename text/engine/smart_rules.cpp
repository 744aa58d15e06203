#include "text/engine/smart_rules.h"

#include <algorithm>
#include <mutex>
#include <numeric>

#include "core/base/utf.h"
#include "text/engine/smart_unicode.h"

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

// One rule's source spelling, folded and apostrophe-normalised, at keys[at, at + len).
struct Source {
  uint32_t at, len, rank;
  uint32_t first;  // code points of its first word (its longest prefix of word characters)
  uint64_t hash;   // of that first word
};

// A dictionary's sources: their code points back to back, the sources sorted by them (then by
// rank), and each first word's hash for the prefilter.
struct Sources {
  std::vector<char32_t> keys;
  std::vector<Source> list;
  std::vector<uint64_t> firstHashes;
  std::u32string_view key(const Source& s) const { return {keys.data() + s.at, s.len}; }
};

// Rule indexes by rank: longest first by the code points of both spellings together, ties in
// list order.
std::vector<uint32_t> rankOrder(const std::vector<Exception>& rules) {
  std::vector<size_t> lengths(rules.size());
  for (size_t r = 0; r < rules.size(); ++r)
    lengths[r] = codePointCount(rules[r].Latin) + codePointCount(rules[r].Cyrillic);
  std::vector<uint32_t> order(rules.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return lengths[a] > lengths[b]; });
  return order;
}

// Each rule's replacement into ix by rank, and its source folded, in one buffer; then sorted, so
// that the trie is built in depth-first order. The prefilter is turned off for a source it
// cannot judge.
Sources foldSources(RuleIndex& ix, const std::vector<Exception>& rules, bool cyrToLat) {
  const std::vector<uint32_t> order = rankOrder(rules);
  Sources src;
  src.list.reserve(rules.size());
  src.firstHashes.reserve(rules.size());
  ix.replacementEnds.reserve(rules.size());
  for (uint32_t rank = 0; rank < order.size(); ++rank) {
    const Exception& rule = rules[order[rank]];
    const std::string& source = cyrToLat ? rule.Cyrillic : rule.Latin;
    const std::string& target = cyrToLat ? rule.Latin : rule.Cyrillic;
    if (isValidUTF8(target)) ix.replacementBytes += target;
    else ix.replacementBytes += encodeAll(decodeAll(target));
    ix.replacementEnds.push_back(ix.replacementBytes.size());
    if (source.empty()) continue;
    Source s{static_cast<uint32_t>(src.keys.size()), 0, rank, 0, 0};
    uint64_t h = RuleIndex::kSeed;
    bool inFirst = true;
    for (size_t i = 0; i < source.size();) {
      char32_t c = decodeUTF8(source, i);
      char32_t n = normApostrophe(c);
      char32_t f = foldCase(n);
      if (charFlags(c) & kFoldShift) ix.filter = false;
      if (inFirst && (charFlags(n) & kWord)) {
        h = RuleIndex::mix(h, f);
        ++s.first;
      } else {
        inFirst = false;
      }
      src.keys.push_back(f);
    }
    s.len = static_cast<uint32_t>(src.keys.size()) - s.at;
    s.hash = RuleIndex::finish(h);
    src.firstHashes.push_back(s.hash);
    src.list.push_back(s);
  }
  std::sort(src.list.begin(), src.list.end(), [&](const Source& a, const Source& b) {
    auto ka = src.key(a), kb = src.key(b);
    return ka != kb ? ka < kb : a.rank < b.rank;
  });
  return src;
}

// The trie's edges. All children of a node are appended at once, so that each node's edges lie
// side by side. The first levels, which every walk reads, go level by level and lie together;
// below them the nodes go depth first, so that the chain of a long source lies in a row.
// Sorted, the sources below a node form one range, split by their next code point into the
// children; a source that ends at a child comes first in its group, the one of smallest rank
// first among equals.
void buildTrie(RuleIndex& ix, const Sources& src) {
  struct Pending {
    uint32_t lo, hi, depth, edge;  // sources [lo, hi) below the node that edge leads to
  };
  constexpr uint32_t root = UINT32_MAX, shallow = 3;
  const std::vector<Source>& sources = src.list;
  const std::vector<char32_t>& keys = src.keys;
  ix.edges.reserve(keys.size());
  std::vector<Pending> queue{{0, static_cast<uint32_t>(sources.size()), 0, root}}, deep, children;
  size_t head = 0;
  while (head < queue.size() || !deep.empty()) {
    Pending node;
    if (head < queue.size()) {
      node = queue[head++];
    } else {
      node = deep.back();
      deep.pop_back();
    }
    auto begin = static_cast<uint32_t>(ix.edges.size());
    uint32_t at = node.lo;
    while (at < node.hi && sources[at].len == node.depth) ++at;  // they end at this node
    children.clear();
    while (at < node.hi) {
      char32_t cp = keys[sources[at].at + node.depth];
      uint32_t end = at + 1;
      while (end < node.hi && keys[sources[end].at + node.depth] == cp) ++end;
      uint32_t best = sources[at].len == node.depth + 1 ? sources[at].rank : RuleIndex::kNone;
      children.push_back({at, end, node.depth + 1, static_cast<uint32_t>(ix.edges.size())});
      ix.edges.push_back({cp, best, 0, 0, 0});
      at = end;
    }
    if (node.depth + 1 < shallow) queue.insert(queue.end(), children.begin(), children.end());
    else deep.insert(deep.end(), children.rbegin(), children.rend());  // the first child next
    auto end = static_cast<uint32_t>(ix.edges.size());
    if (node.edge == root) {
      ix.rootBegin = begin;
      ix.rootEnd = end;
    } else {
      ix.edges[node.edge].begin = begin;
      ix.edges[node.edge].end = end;
    }
  }
}

// Tables for the nodes of many children whose code points lie close together, and for the
// root's children by code point.
void indexWideNodes(RuleIndex& ix) {
  for (RuleIndex::Edge& e : ix.edges) {
    uint32_t count = e.end - e.begin;
    if (count <= RuleIndex::kWideFrom) continue;
    char32_t lo = ix.edges[e.begin].cp, hi = ix.edges[e.end - 1].cp;
    if (hi - lo >= RuleIndex::kWideSpan) continue;
    RuleIndex::Wide w{lo, hi - lo + 1, static_cast<uint32_t>(ix.slots.size())};
    ix.slots.resize(ix.slots.size() + w.span, 0);
    for (uint32_t k = e.begin; k < e.end; ++k) ix.slots[w.at + ix.edges[k].cp - lo] = k + 1;
    ix.wides.push_back(w);
    e.wide = static_cast<uint32_t>(ix.wides.size());
  }
  ix.rootDirect.assign(RuleIndex::kDirect, 0);
  for (uint32_t e = ix.rootBegin; e < ix.rootEnd; ++e)
    if (ix.edges[e].cp < RuleIndex::kDirect) ix.rootDirect[ix.edges[e].cp] = e + 1;
}

// The table of first words (see RuleIndex::FirstWord), each with the trie edge it leads to.
void indexFirstWords(RuleIndex& ix, const Sources& src) {
  size_t size = 16;
  while (size < src.list.size() * 2) size <<= 1;
  ix.firstWords.assign(size, {});
  for (const Source& s : src.list) {
    if (s.first == 0) continue;
    std::u32string_view word(src.keys.data() + s.at, s.first);
    const RuleIndex::Edge* e = ix.first(word[0]);
    for (size_t d = 1; d < word.size(); ++d) e = ix.next(e, word[d]);
    RuleIndex::FirstWord* w = &ix.firstWords[s.hash & (size - 1)];
    while (w->used && w->hash != s.hash) {
      w = &ix.firstWords[(static_cast<size_t>(w - ix.firstWords.data()) + 1) & (size - 1)];
    }
    if (!w->used) {
      // Only a rule that goes on past the word's end can match more: one going on with a word
      // character needs a longer word than the text's.
      bool more = false;
      for (uint32_t c = e->begin; c < e->end && !more; ++c) more = !(charFlags(ix.edges[c].cp) & kWord);
      *w = {s.hash, static_cast<uint32_t>(ix.firstWordKeys.size()), s.first,
            static_cast<uint32_t>(e - ix.edges.data()), e->best, more, true};
      ix.firstWordKeys.insert(ix.firstWordKeys.end(), word.begin(), word.end());
    } else if (std::u32string_view(ix.firstWordKeys.data() + w->keyAt, w->len) != word) {
      w->edge = RuleIndex::kNone;  // two first words, one hash: the trie decides
    }
  }
}

// The prefilter's Bloom filter: about 16 bits per first word, so a few false hits in a hundred,
// and it stays in the cache.
void buildBloom(RuleIndex& ix, const std::vector<uint64_t>& firstHashes) {
  uint64_t words = 64;
  while (words * 64 < firstHashes.size() * 16) words <<= 1;
  ix.bloomMask = words - 1;
  ix.bloom.assign(words, 0);
  for (uint64_t h : firstHashes) ix.bloom[(h >> 40) & ix.bloomMask] |= RuleIndex::bloomBits(h);
}

}  // namespace

RuleIndex buildRuleIndex(const std::vector<Exception>& rules, bool cyrToLat) {
  RuleIndex ix;
  if (rules.empty()) return ix;
  const Sources src = foldSources(ix, rules, cyrToLat);
  buildTrie(ix, src);
  indexWideNodes(ix);
  if (ix.filter) indexFirstWords(ix, src);
  buildBloom(ix, src.firstHashes);
  return ix;
}

namespace {

// What an index is built from, as one string: each source and target with its length.
std::string ruleKey(const std::vector<Exception>& rules, bool cyrToLat) {
  size_t size = 1;
  for (const Exception& r : rules) size += r.Latin.size() + r.Cyrillic.size() + 2 * sizeof(size_t);
  std::string key;
  key.reserve(size);
  key += cyrToLat ? 'c' : 'l';
  auto add = [&](const std::string& s) {
    size_t n = s.size();
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += s;
  };
  for (const Exception& r : rules) {
    add(r.Latin);
    add(r.Cyrillic);
  }
  return key;
}

struct IndexCache {
  std::mutex mu;
  struct Entry {
    std::string key;
    std::shared_ptr<const RuleIndex> index;
  };
  Entry entries[2];  // the last two dictionaries: one per direction in the common case
  size_t next{0};
};

}  // namespace

std::shared_ptr<const RuleIndex> sharedRuleIndex(const std::vector<Exception>& rules, bool cyrToLat) {
  // Never destroyed: a conversion may still run on another thread while the process exits.
  static IndexCache* const cache = new IndexCache;
  std::string key = ruleKey(rules, cyrToLat);
  {
    std::lock_guard lock(cache->mu);
    for (const auto& e : cache->entries)
      if (e.index && e.key == key) return e.index;
  }
  auto index = std::make_shared<const RuleIndex>(buildRuleIndex(rules, cyrToLat));
  std::lock_guard lock(cache->mu);
  cache->entries[cache->next] = {std::move(key), index};
  cache->next = (cache->next + 1) % std::size(cache->entries);
  return index;
}

}  // namespace smart
