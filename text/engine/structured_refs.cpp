#include "text/engine/structured_refs.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "core/base/strings.h"
#include "core/base/utf.h"
#include "text/engine/smart_unicode.h"

// Named, not anonymous: the unity build puts this file beside others that have helpers of these names.
namespace structured_refs {

constexpr size_t npos = std::string_view::npos;

bool nameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '\\' || c >= 0x80;
}
bool nameChar(unsigned char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '?'; }

size_t skipSpaces(std::string_view f, size_t i) {
  while (i < f.size() && f[i] == ' ') ++i;
  return i;
}

// Past the closing quote of the literal that opens at f[i] (a doubled quote is one inside it).
size_t skipQuoted(std::string_view f, size_t i) {
  const char quote = f[i];
  for (++i; i < f.size(); ++i) {
    if (f[i] != quote) continue;
    if (i + 1 < f.size() && f[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return f.size();
}

// Where a specifier that starts at i ends: the first unescaped character of stops; npos at an
// unescaped "[" or when none comes.
size_t specifierEnd(std::string_view f, size_t i, std::string_view stops) {
  for (; i < f.size(); ++i) {
    if (f[i] == '\'') {
      if (++i == f.size()) return npos;
    } else if (f[i] == '[') {
      return npos;
    } else if (stops.find(f[i]) != npos) {
      return i;
    }
  }
  return npos;
}

struct Specifier {
  size_t At{0}, Size{0};
  bool Bracketed{false};
};

// The column specifiers of the bracket part that opens at f[i], and where it ends.
bool readBrackets(std::string_view f, size_t i, std::vector<Specifier>& out, size_t& end) {
  auto add = [&](size_t from, size_t to, bool bracketed) {
    if (from < to && f[from] != '#') out.push_back({from, to - from, bracketed});
  };
  size_t k = skipSpaces(f, i + 1);
  if (k < f.size() && f[k] == '@') k = skipSpaces(f, k + 1);
  if (k >= f.size() || f[k] != '[') {  // one bare specifier: "[A]", "[@A]", "[#All]"
    k = i + 1;
    if (k < f.size() && f[k] == '@') ++k;
    const size_t close = specifierEnd(f, k, "]");
    if (close == npos) return false;
    add(k, close, false);
    end = close + 1;
    return true;
  }
  for (k = i + 1;;) {  // a list: "[[#This Row],[A]]", "[[A]:[B]]", "[@[A]]"
    k = skipSpaces(f, k);
    if (k < f.size() && f[k] == '@') k = skipSpaces(f, k + 1);
    if (k >= f.size()) return false;
    if (f[k] == '[') {
      const size_t close = specifierEnd(f, k + 1, "]");
      if (close == npos) return false;
      add(k + 1, close, true);
      k = close + 1;
    } else {
      size_t close = specifierEnd(f, k, ",:]");
      if (close == npos) return false;
      size_t to = close;
      while (to > k && f[to - 1] == ' ') --to;
      add(k, to, false);
      k = close;
    }
    k = skipSpaces(f, k);
    if (k >= f.size()) return false;
    if (f[k] == ']') {
      end = k + 1;
      return true;
    }
    if (f[k] != ',' && f[k] != ':') return false;
    ++k;
  }
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '[' || c == ']' || c == '#' || c == '\'') out += '\'';
    out += c;
  }
  return out;
}

// The ASCII characters other than letters, digits and "_" that a name holds: a bare specifier
// that gains one of them takes brackets of its own.
std::string specials(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80 && !nameStart(c) && !(c >= '0' && c <= '9') && out.find(static_cast<char>(c)) == npos) {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool gainsSpecial(std::string_view before, std::string_view after) {
  const std::string had = specials(before);
  for (char c : specials(after)) {
    if (had.find(c) == npos) return true;
  }
  return false;
}

// The column of table that c names, when it is renamed: its key and new name. "[ A ]" in a list
// names the column "A".
const std::pair<const std::string, std::string>* renamedColumn(const StructuredRefTable& table,
                                                               const StructuredRefColumn& c) {
  for (std::string_view name : {std::string_view(c.Name), asciiTrim(c.Name)}) {
    if (auto hit = table.Renamed.find(foldName(name)); hit != table.Renamed.end()) return &*hit;
  }
  return nullptr;
}

}  // namespace structured_refs

bool forEachStructuredRefColumn(std::string_view f, const std::function<void(const StructuredRefColumn&)>& visit) {
  using namespace structured_refs;
  std::vector<Specifier> specs;
  auto report = [&](std::string_view table) {
    for (const Specifier& s : specs) {
      const std::string_view text = f.substr(s.At, s.Size);
      visit(StructuredRefColumn{table, s.At, s.Size, unescape(text), s.Bracketed});
    }
  };
  for (size_t i = 0; i < f.size();) {
    const auto c = static_cast<unsigned char>(f[i]);
    if (c == '"' || c == '\'') {
      i = skipQuoted(f, i);
    } else if (c == '[') {
      size_t end = 0;
      specs.clear();
      if (!readBrackets(f, i, specs, end)) return false;
      // "[1]Sheet1!A1", "[1]!Name": another workbook's index, not a column
      const bool book =
          end < f.size() && (nameChar(static_cast<unsigned char>(f[end])) || f[end] == '!' || f[end] == '\'');
      if (!book) report({});
      i = end;
    } else if (nameStart(c)) {
      const size_t start = i;
      while (i < f.size() && nameChar(static_cast<unsigned char>(f[i]))) ++i;
      if (i == f.size() || f[i] != '[') continue;
      size_t end = 0;
      specs.clear();
      if (!readBrackets(f, i, specs, end)) return false;
      const bool elsewhere = start > 0 && f[start - 1] == '!' && !f.substr(0, start).ends_with("[0]!");
      if (!elsewhere) report(f.substr(start, i - start));
      i = end;
    } else {
      ++i;
    }
  }
  return true;
}

std::string foldName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size();) appendUTF8(out, smart::foldCase(decodeUTF8(name, i)));
  return out;
}

// The names as a tree of their bytes with links from each node to the longest proper suffix of
// its bytes that is a node too (Aho–Corasick): one pass over a text finds every name it holds.
struct StructuredRefIndex::Names {
  static constexpr uint32_t none = UINT32_MAX;
  struct Node {
    uint32_t Suffix{0};
    uint32_t Shorter{none};  // the nearest node on the suffix links that ends a name
    uint32_t Name{none};  // the name that ends here
  };
  std::vector<std::string> All;
  std::vector<Node> Nodes = std::vector<Node>(1);
  std::unordered_map<uint64_t, uint32_t> Next;  // a node and a byte to the child

  uint32_t child(uint32_t node, unsigned char c) const {
    auto at = Next.find(uint64_t{node} << 8 | c);
    return at == Next.end() ? none : at->second;
  }

  explicit Names(const std::unordered_map<std::string, std::vector<size_t>>& names) {
    for (const auto& entry : names) {
      uint32_t node = 0;
      for (unsigned char c : entry.first) {
        auto [at, fresh] = Next.try_emplace(uint64_t{node} << 8 | c, static_cast<uint32_t>(Nodes.size()));
        if (fresh) Nodes.emplace_back();
        node = at->second;
      }
      Nodes[node].Name = static_cast<uint32_t>(All.size());
      All.push_back(entry.first);
    }
    // Breadth first, so that each node's suffix is done before it.
    std::vector<std::pair<uint32_t, unsigned char>> parents(Nodes.size());  // a node's parent and byte
    for (const auto& [key, node] : Next) parents[node] = {static_cast<uint32_t>(key >> 8), static_cast<unsigned char>(key)};
    std::vector<std::vector<uint32_t>> byDepth(1, {0});
    std::vector<uint32_t> depth(Nodes.size(), 0);
    // depths from the parents: a parent is always made before its child
    for (uint32_t n = 1; n < Nodes.size(); ++n) {
      depth[n] = depth[parents[n].first] + 1;
      if (byDepth.size() <= depth[n]) byDepth.resize(depth[n] + 1);
      byDepth[depth[n]].push_back(n);
    }
    for (size_t d = 1; d < byDepth.size(); ++d) {
      for (uint32_t n : byDepth[d]) {
        const auto [parent, c] = parents[n];
        uint32_t suffix = 0;
        if (parent != 0) {
          for (uint32_t f = Nodes[parent].Suffix;; f = Nodes[f].Suffix) {
            if (const uint32_t next = child(f, c); next != none) {
              suffix = next;
              break;
            }
            if (f == 0) break;
          }
        }
        Nodes[n].Suffix = suffix;
        Nodes[n].Shorter = Nodes[suffix].Name != none ? suffix : Nodes[suffix].Shorter;
      }
    }
  }

  // Calls found once for each name that text holds.
  template <typename F>
  void find(std::string_view text, F&& found) const {
    std::unordered_set<uint32_t> seen;
    auto report = [&](uint32_t node) {
      // A node reported before has had every node on its suffix links reported with it.
      for (; node != none && seen.insert(node).second; node = Nodes[node].Shorter) found(All[Nodes[node].Name]);
    };
    if (Nodes[0].Name != none) report(0);  // the empty name is in every text
    uint32_t node = 0;
    for (unsigned char c : text) {
      for (;;) {
        if (const uint32_t next = child(node, c); next != none) {
          node = next;
          break;
        }
        if (node == 0) break;
        node = Nodes[node].Suffix;
      }
      report(Nodes[node].Name != none ? node : Nodes[node].Shorter);
    }
  }
};

StructuredRefIndex::StructuredRefIndex(const std::vector<StructuredRefTable>& tables) {
  for (size_t t = 0; t < tables.size(); ++t) {
    ByName.emplace(tables[t].Name, t);
    for (const auto& [key, to] : tables[t].Renamed) ByColumn[key].push_back(t);
  }
  AllNames = std::make_shared<const Names>(ByColumn);
}

std::vector<RenamedColumn> renamedColumnsIn(std::string_view text, const std::vector<StructuredRefTable>& tables,
                                            const StructuredRefIndex* index) {
  std::optional<StructuredRefIndex> own;
  if (!index) index = &own.emplace(tables);
  std::vector<RenamedColumn> out;
  index->AllNames->find(foldName(text), [&](const std::string& key) {
    for (size_t t : index->ByColumn.at(key)) out.emplace_back(t, key);
  });
  std::sort(out.begin(), out.end());
  return out;
}

StructuredRefScan scanStructuredRefs(std::string_view formula, const std::vector<StructuredRefTable>& tables,
                                     size_t implicit, const StructuredRefIndex* index) {
  using namespace structured_refs;
  StructuredRefScan out;
  if (formula.find('[') == npos) return out;
  std::optional<StructuredRefIndex> own;
  if (!index) index = &own.emplace(tables);
  const bool read = forEachStructuredRefColumn(formula, [&](const StructuredRefColumn& c) {
    if (c.Table.empty() && implicit >= tables.size()) {  // no table to say which column it is
      // The tables where the name, or else its trimmed form, is a renamed column.
      const std::string key = foldName(c.Name), trimmed = foldName(asciiTrim(c.Name));
      for (const std::string* k : {&key, &trimmed}) {
        if (k == &trimmed && trimmed == key) break;
        auto renaming = index->ByColumn.find(*k);
        if (renaming == index->ByColumn.end()) continue;
        for (size_t t : renaming->second) {
          if (k == &trimmed && tables[t].Renamed.contains(key)) continue;  // the name itself came first
          out.Unsound.emplace_back(t, *k);
        }
      }
      return;
    }
    size_t t = implicit;
    if (!c.Table.empty()) {
      auto named = index->ByName.find(foldName(c.Table));
      if (named == index->ByName.end()) return;
      t = named->second;
    }
    const auto* column = renamedColumn(tables[t], c);
    if (!column) return;
    std::string text = escape(column->second);
    if (!c.Bracketed && gainsSpecial(c.Name, column->second)) text = "[" + text + "]";
    out.Renames.push_back({c.At, c.Size, std::move(text), {t, column->first}});
  });
  if (!read) {
    out.Renames.clear();
    out.Unsound = renamedColumnsIn(formula, tables, index);
  }
  return out;
}
