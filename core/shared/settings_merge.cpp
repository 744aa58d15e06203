// Two running copies share the settings files: what one copy changed since it last read or
// wrote a file is applied to the file as it is now (core/shared/settings.h).
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "core/shared/history.h"
#include "core/shared/settings.h"

namespace {

using RecordKey = std::tuple<std::string, std::string, std::string>;
RecordKey keyOf(const Exception& e) { return {e.Latin, e.Cyrillic, e.Category}; }
RecordKey keyOf(const HistoryItem& h) { return {h.Path, h.Action, h.At}; }

template <class T>
bool sameList(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (keyOf(a[i]) != keyOf(b[i])) return false;
  return true;
}

// What this copy did to a list since base, as entries, counted as a multiset: `added` marks the
// entries of mine that base did not hold, `removed` counts the entries of base that mine lost.
template <class T>
struct ListChange {
  std::vector<bool> added;
  std::map<RecordKey, int> removed;
};
template <class T>
ListChange<T> listChange(const std::vector<T>& base, const std::vector<T>& mine) {
  ListChange<T> c;
  for (const T& b : base) ++c.removed[keyOf(b)];
  c.added.resize(mine.size());
  for (size_t i = 0; i < mine.size(); ++i) {
    auto it = c.removed.find(keyOf(mine[i]));
    if (it != c.removed.end() && it->second > 0) --it->second;
    else c.added[i] = true;
  }
  return c;
}

// The file's list without the entries this copy removed (one of each counted).
template <class T>
std::vector<T> withoutRemoved(std::vector<T> disk, std::map<RecordKey, int> removed) {
  std::erase_if(disk, [&](const T& d) {
    auto it = removed.find(keyOf(d));
    if (it == removed.end() || it->second == 0) return false;
    --it->second;
    return true;
  });
  return disk;
}

}  // namespace

std::vector<Exception> mergeRules(const std::vector<Exception>& base, const std::vector<Exception>& mine,
                                  std::vector<Exception> disk) {
  if (sameList(base, mine)) return disk;
  const ListChange<Exception> change = listChange(base, mine);
  disk = withoutRemoved(std::move(disk), change.removed);
  std::set<RecordKey> there;
  for (const auto& d : disk) there.insert(keyOf(d));
  // Each added rule goes before the next rule of this copy's list that the file still holds,
  // so an edited rule keeps its place; after the last one, at the end. A rule the file holds
  // already (the other copy added the same) is not added twice.
  std::map<std::optional<RecordKey>, std::deque<Exception>> before;
  std::optional<RecordKey> anchor;
  for (size_t i = mine.size(); i-- > 0;) {
    const RecordKey k = keyOf(mine[i]);
    if (!change.added[i]) {
      if (there.contains(k)) anchor = k;
    } else if (!there.contains(k)) {
      before[anchor].push_front(mine[i]);
    }
  }
  std::vector<Exception> out;
  out.reserve(disk.size() + mine.size());
  for (const auto& d : disk) {
    if (auto it = before.find(keyOf(d)); it != before.end()) {
      out.insert(out.end(), it->second.begin(), it->second.end());
      before.erase(it);
    }
    out.push_back(d);
  }
  if (auto it = before.find(std::nullopt); it != before.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

std::vector<HistoryItem> mergeHistory(const std::vector<HistoryItem>& base, const std::vector<HistoryItem>& mine,
                                      std::vector<HistoryItem> disk) {
  if (sameList(base, mine)) return disk;
  const ListChange<HistoryItem> change = listChange(base, mine);
  disk = withoutRemoved(std::move(disk), change.removed);
  // Recorded again over the file's list, oldest first: one entry per path and action, newest
  // first, within the limit.
  for (size_t i = mine.size(); i-- > 0;)
    if (change.added[i]) disk = withHistoryEntry(disk, mine[i]);
  return disk;
}
