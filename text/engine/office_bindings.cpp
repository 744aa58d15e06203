/*
 * Makes the parts that Word content controls are bound to follow those controls' converted text.
 * boundStoreParts maps store item IDs to the parts holding them, using the package relationships
 * and each custom XML item's properties part. followBoundControls parses each changed control's
 * XPath into steps and merges all paths into one PathWalk tree. It then walks the bound part once
 * to locate every path's element, and splices the new text into each element that held exactly the
 * old text. Comparisons caches text equality so that pieces shared between controls are compared
 * once.
 */
#include "text/engine/office_bindings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>

#include "core/base/strings.h"
#include "text/engine/office_rels.h"
#include "text/engine/xml_text.h"

namespace {

// Fixed store item IDs under which bindings name the core and the extended properties parts.
constexpr std::string_view corePropertiesID = "{6C3C8BC8-F283-45AE-878A-BAB7291924A1}";
constexpr std::string_view extendedPropertiesID = "{6668398D-A668-4E3E-A5EB-62B293D839F1}";

}  // namespace

std::map<std::string, std::string> boundStoreParts(const PackageView& package) {
  std::map<std::string, std::string> out;
  const std::optional<std::string> rels = package.readAll("_rels/.rels");
  // A package without "_rels/.rels" contributes no properties parts.
  for (const PackageRelationship& r : rels ? parseRelationships(*rels) : std::vector<PackageRelationship>{}) {
    if (r.External) continue;
    // The target is resolved from the package root.
    const std::string part = resolvePartTarget("", r.Target);
    if (part.empty() || !package.has(part)) continue;
    // emplace keeps the first part found for an ID when several relationships have the same type.
    if (r.Type.ends_with("/metadata/core-properties")) out.emplace(corePropertiesID, part);
    if (r.Type.ends_with("/extended-properties")) out.emplace(extendedPropertiesID, part);
  }
  // A custom XML item's relationships name its properties part, which holds its ID.
  for (const std::string& name : package.names()) {
    const size_t rels = name.rfind("_rels/");
    if (!name.starts_with("customXml/") || rels == std::string::npos || !name.ends_with(".rels")) continue;
    // Strips "_rels/" and the trailing ".rels" from the name; "customXml/_rels/item1.xml.rels"
    // (rels = 10, length 30) gives "customXml/" plus the 9 characters "item1.xml".
    const std::string item = name.substr(0, rels) + name.substr(rels + 6, name.size() - rels - 6 - 5);
    const std::optional<std::string> itemRels = package.readAll(name);
    if (!itemRels || !package.has(item)) continue;
    for (const PackageRelationship& r : parseRelationships(*itemRels)) {
      if (r.External || !r.Type.ends_with("/customXmlProps")) continue;
      const std::optional<std::string> props = package.readAll(resolvePartTarget(item, r.Target));
      XMLTag tag;
      // Reads tags up to the first datastoreItem start tag; a missing properties part runs no
      // loop.
      for (size_t pos = 0; props && nextXMLTag(*props, pos, tag);) {
        if (tag.End || tag.Local != "datastoreItem") continue;
        if (std::optional<std::string> id = xmlAttributeByLocal(tag.Text, "itemID")) out.emplace(asciiUpper(*id), item);
        // Only the first datastoreItem counts, whether or not it has an itemID.
        break;
      }
    }
  }
  return out;
}

namespace {

// One step of a path: Namespace is the URI of its prefix (empty without one), and Index is 1 when
// "[n]" is left out.
struct Step {
  std::string Namespace;
  std::string Local;
  uint64_t Index{1};
};

// "xmlns:ns0='uri' xmlns:ns1='uri'"; nullopt when it is something else.
std::optional<std::map<std::string, std::string, std::less<>>> parseMappings(std::string_view s) {
  // Maps each prefix to its URI. For example, "xmlns:a='u' xmlns:b=\"v\"" gives a→u and b→v, a
  // blank string gives an empty map, and a repeated prefix keeps its last URI.
  std::map<std::string, std::string, std::less<>> out;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && xmlSpace(s[i])) ++i;
    if (i == s.size()) return out;
    // A default "xmlns=" declaration, or any other text, makes the whole string unreadable.
    if (s.substr(i, 6) != "xmlns:") return std::nullopt;
    i += 6;
    const size_t eq = s.find('=', i);
    // A quote must follow the '=' directly, and the value ends at the next quote of the same kind.
    if (eq == std::string_view::npos || eq + 1 >= s.size() || (s[eq + 1] != '\'' && s[eq + 1] != '"')) return std::nullopt;
    const size_t close = s.find(s[eq + 1], eq + 2);
    if (close == std::string_view::npos) return std::nullopt;
    out[std::string(s.substr(i, eq - i))] = std::string(s.substr(eq + 2, close - eq - 2));
    i = close + 1;
  }
}

// "/p:a[1]/p:b[1]"; nullopt for any other path.
std::optional<std::vector<Step>> parsePath(std::string_view path, std::string_view mappings) {
  std::optional<std::map<std::string, std::string, std::less<>>> ns = parseMappings(mappings);
  if (!ns || !path.starts_with('/')) return std::nullopt;
  std::vector<Step> steps;
  size_t i = 1;
  // Using <= lets a trailing "/" produce an empty step, which then fails the name check.
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view step = path.substr(i, end - i);
    Step s;
    if (const size_t open = step.find('['); open != std::string_view::npos) {
      // The brackets must hold at least one digit: for "a[]", 3 > 2 fails, while for "a[1]", 3 > 3
      // passes.
      if (!step.ends_with(']') || open + 2 > step.size() - 1) return std::nullopt;
      s.Index = 0;
      for (char d : step.substr(open + 1, step.size() - open - 2)) {
        // Checking the value before each new digit caps it near ten million, so a long digit
        // string cannot overflow.
        if (d < '0' || d > '9' || s.Index > 1'000'000) return std::nullopt;
        s.Index = s.Index * 10 + static_cast<uint64_t>(d - '0');
      }
      // Indexes count from 1, so "[0]" is rejected.
      if (s.Index == 0) return std::nullopt;
      step = step.substr(0, open);
    }
    const size_t colon = step.find(':');
    s.Local = std::string(colon == std::string_view::npos ? step : step.substr(colon + 1));
    if (s.Local.empty() || !xmlNameStart(static_cast<unsigned char>(s.Local[0]))) return std::nullopt;
    for (char c : s.Local) {
      if (c == ':' || !xmlNameChar(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // An unprefixed step keeps an empty namespace, which matches only elements in no namespace,
    // not elements in a declared default namespace.
    if (colon != std::string_view::npos) {
      auto uri = ns->find(step.substr(0, colon));
      // A prefix missing from the mappings rejects the whole path.
      if (uri == ns->end()) return std::nullopt;
      s.Namespace = uri->second;
    }
    steps.push_back(std::move(s));
    i = end + 1;
  }
  return steps;
}

// The elements that the paths name, found in one walk of the part: the paths' steps as a tree,
// each element the walk meets matched against the children of its parent's node.
class PathWalk {
 public:
  // The path's number; paths of the same steps share one.
  size_t add(const std::vector<Step>& steps) {
    // Node 0 is the root, above the first step. The new child's index is taken as nodes_.size()
    // before the node is appended.
    size_t node = 0;
    for (const Step& s : steps) {
      const auto key = std::make_tuple(intern(s.Namespace), s.Local, s.Index);
      auto [child, fresh] = nodes_[node].Children.try_emplace(key, nodes_.size());
      if (fresh) nodes_.emplace_back();
      node = child->second;
    }
    // Paths with the same steps end on the same node and so share a number.
    if (!nodes_[node].Path) {
      nodes_[node].Path = found_.size();
      found_.emplace_back();
    }
    return *nodes_[node].Path;
  }

  // Where each path's element starts and ends in the part (nullopt for none).
  Result<std::vector<std::optional<std::pair<size_t, size_t>>>> walk(std::string_view part, const Checkpoint& checkpoint) {
    // Elements with an undeclared prefix still need a namespace number for sibling counting;
    // unknown serves that role, and such elements never match a step.
    const size_t unknown = intern("?"), xml = intern("http://www.w3.org/XML/1998/namespace"), none = intern("");
    std::map<std::string, std::vector<size_t>, std::less<>> declared;  // a prefix ("" the default) to its URIs in scope
    // The bottom frame stands for the document and sits on the root node, so the part's top
    // element is matched against the first step.
    std::vector<Frame> stack(1);
    stack[0].Node = 0;
    bool unreadable = false;  // a namespace that cannot be read: no element after it is found
    size_t checked = 0;
    XMLTag tag;
    for (size_t pos = 0; nextXMLTag(part, pos, tag);) {
      // The checkpoint runs whenever at least checkEvery bytes have been read since it last ran,
      // and its error ends the walk.
      if (checkpoint && pos - checked >= checkEvery) {
        if (auto s = checkpoint(); !s) return fail(s.error());
        checked = pos;
      }
      if (tag.Name.empty()) continue;
      if (tag.End) {
        // An end tag with no open element is ignored, which keeps the bottom frame in place.
        if (stack.size() > 1) close(stack, declared, pos);
        continue;
      }
      Frame f;
      // An element's own declarations are recorded before its name is resolved, because they apply
      // to the element itself.
      for (const auto& [name, raw] : xmlAttributes(tag.Text)) {
        if (unreadable || (name != "xmlns" && !name.starts_with("xmlns:"))) continue;
        std::optional<std::string> uri = xmlAttributeValue(raw);
        if (!uri) {
          unreadable = true;
          break;
        }
        // "xmlns" declares the default prefix "", and "xmlns:a" declares "a".
        std::string prefix(name == "xmlns" ? std::string_view() : name.substr(6));
        declared[prefix].push_back(intern(*uri));
        f.Declared.push_back(std::move(prefix));
      }
      const Frame& parent = stack.back();
      // Only children of an element on a path are counted and matched; everywhere else the walk
      // only keeps namespaces in scope.
      if (!unreadable && parent.Node) {
        const std::string_view prefix = xmlPrefix(tag.Name);
        std::optional<size_t> uri;
        if (prefix == "xml") {
          uri = xml;
        } else if (auto d = declared.find(prefix); d != declared.end() && !d->second.empty()) {
          uri = d->second.back();
        } else if (prefix.empty()) {
          uri = none;
        }
        // Counts siblings of the same namespace and name under the parent, which gives the n of
        // "[n]": the third p:b child gets n = 3 and can match "p:b[3]".
        const uint64_t n = ++stack.back().Children[{uri.value_or(unknown), std::string(tag.Local)}];
        const Node& node = nodes_[*stack.back().Node];
        if (auto child = node.Children.find(std::make_tuple(uri.value_or(unknown), std::string(tag.Local), n));
            uri && child != node.Children.end()) {
          f.Node = child->second;
          // Only the first element found for a path is kept.
          if (auto path = nodes_[child->second].Path; path && !found_[*path]) {
            f.Start = static_cast<size_t>(tag.Text.data() - part.data());
            // npos marks the element as still open until close stores the position after its end
            // tag.
            found_[*path] = std::make_pair(*f.Start, std::string_view::npos);
            f.Path = path;
          }
        }
      }
      stack.push_back(std::move(f));
      // An empty element is closed at once.
      if (tag.Empty) close(stack, declared, pos);
    }
    // An element whose end did not come is none.
    for (auto& at : found_) {
      if (at && at->second == std::string_view::npos) at.reset();
    }
    return found_;
  }

 private:
  static constexpr size_t checkEvery = 1 << 20;
  struct Node {
    std::map<std::tuple<size_t, std::string, uint64_t>, size_t> Children;  // by namespace, name and index
    std::optional<size_t> Path;                                           // the path that ends here
  };
  struct Frame {
    std::optional<size_t> Node;                          // on a path: its node
    std::map<std::pair<size_t, std::string>, uint64_t> Children;  // on a path: by namespace and name, how many so far
    std::vector<std::string> Declared;                   // the prefixes it declares
    std::optional<size_t> Start, Path;                   // the element of a path: where it starts
  };

  // Pops this element's declarations so that outer ones are back in scope, and ends its path's
  // range at end.
  void close(std::vector<Frame>& stack, std::map<std::string, std::vector<size_t>, std::less<>>& declared, size_t end) {
    Frame& f = stack.back();
    for (const std::string& prefix : f.Declared) declared[prefix].pop_back();
    if (f.Path) found_[*f.Path]->second = end;
    stack.pop_back();
  }

  // Namespaces by number, so that a long one is compared once.
  size_t intern(const std::string& uri) { return uris_.try_emplace(uri, uris_.size()).first->second; }

  std::vector<Node> nodes_ = std::vector<Node>(1);
  // One entry for each path number, indexed by the value add returned.
  std::vector<std::optional<std::pair<size_t, size_t>>> found_;
  std::map<std::string, size_t, std::less<>> uris_;
};

struct Edit {
  // Start is just past the start tag's '>', and End is at the end tag's "</".
  size_t Start{0}, End{0};  // the element's content
  const BoundText* Text{nullptr};
  bool Conflict{false};
};

// Comparisons of texts, each pair made once: controls nested in one another share their texts'
// pieces, so that such controls cost one comparison, not one each.
class Comparisons {
 public:
  bool equal(const BoundText& a, const BoundText& b) {
    // Results are keyed by the ordered pair of keys, so (a, b) and (b, a) are cached separately.
    auto [at, fresh] = results_.try_emplace(std::make_pair(a.key(), b.key()));
    if (fresh) at->second = a == b;
    return at->second;
  }
  // The element's text of a path and a text.
  bool equal(size_t path, const std::optional<std::string>& element, const BoundText& t) {
    // A path's element text is keyed as a BoundText key with no shared text and the single piece
    // {path, 0}, so it lives in the same cache.
    auto [at, fresh] = results_.try_emplace(std::make_pair(BoundText::Key{nullptr, {{path, 0}}}, t.key()));
    // An element whose text could not be read equals no text.
    if (fresh) at->second = element && t == *element;
    return at->second;
  }

 private:
  std::map<std::pair<BoundText::Key, BoundText::Key>, bool> results_;
};

}  // namespace

Result<std::optional<std::string>> followBoundControls(std::string_view part, const std::vector<BoundChange>& changes,
                                                       const Checkpoint& checkpoint) {
  Comparisons compared;
  PathWalk paths;
  std::map<std::pair<std::string, std::string>, std::optional<size_t>> byPath;  // xpath and mappings to the path
  std::vector<std::pair<const BoundChange*, size_t>> wanted;
  for (const BoundChange& c : changes) {
    // A control whose text did not change needs no edit.
    if (compared.equal(c.After, c.Before.Text)) continue;
    // Each pair of XPath and mappings is parsed once. An unparseable one stays nullopt, and every
    // control that uses it is dropped.
    auto [path, fresh] = byPath.try_emplace({c.Before.XPath, c.Before.PrefixMappings});
    if (fresh) {
      std::optional<std::vector<Step>> steps = parsePath(c.Before.XPath, c.Before.PrefixMappings);
      if (steps && !steps->empty()) path->second = paths.add(*steps);
    }
    if (path->second) wanted.emplace_back(&c, *path->second);
  }
  // When nothing is wanted, the part is not walked at all.
  if (wanted.empty()) return std::optional<std::string>();
  auto found = paths.walk(part, checkpoint);
  if (!found) return fail(found.error());
  // Each path's element text is extracted once, however many controls use it.
  std::map<size_t, std::optional<std::string>> elementTexts;  // by path
  std::vector<Edit> edits;
  std::map<size_t, size_t> byStart;  // an edit by its start
  for (const auto& [c, path] : wanted) {
    const std::optional<std::pair<size_t, size_t>>& at = (*found)[path];
    if (!at) continue;
    const std::string_view element = part.substr(at->first, at->second - at->first);
    auto [held, fresh] = elementTexts.try_emplace(path);
    if (fresh) held->second = xmlElementText(element);
    if (!compared.equal(path, held->second, c->Before.Text)) continue;  // no element that holds the text alone
    // For "<p:a x='1'>old</p:a>" at offset 100: start = 100 + 10 + 1 = 111 and end = 100 + 14 =
    // 114, which spans "old".
    const size_t start = at->first + element.find('>') + 1;
    const size_t end = at->first + element.rfind("</");
    // Controls on the same element share one edit. A different new text marks a conflict, and an
    // equal one keeps the first.
    auto [same, first] = byStart.try_emplace(start, edits.size());
    if (first) {
      edits.push_back({start, end, &c->After});
    } else if (!compared.equal(*edits[same->second].Text, c->After)) {
      edits[same->second].Conflict = true;
    }
  }
  // Sorting by start lets the part be copied once, from left to right.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
  std::string out;
  size_t copied = 0;
  for (const Edit& e : edits) {
    // A conflicting element's text is left to be copied with the rest.
    if (e.Conflict) continue;
    out.append(part.substr(copied, e.Start - copied));
    // The new text is escaped because it becomes XML content.
    xmlEscapeTo(out, e.Text->str());
    copied = e.End;
  }
  // copied stays 0 only when no edit was applied, for example when every edit conflicted.
  if (copied == 0) return std::optional<std::string>();
  out.append(part.substr(copied));
  return std::optional<std::string>(std::move(out));
}
