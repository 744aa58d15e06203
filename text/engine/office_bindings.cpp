#include "text/engine/office_bindings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>

#include "text/engine/office_rels.h"
#include "text/engine/xml_text.h"

namespace {

constexpr std::string_view corePropertiesID = "{6C3C8BC8-F283-45AE-878A-BAB7291924A1}";
constexpr std::string_view extendedPropertiesID = "{6668398D-A668-4E3E-A5EB-62B293D839F1}";
constexpr size_t longestText = 65536;

std::string upperASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view prefixOf(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// An attribute by its name after the prefix (the controls' own are "w:xpath" and the like).
std::optional<std::string> attributeByLocal(std::string_view tag, std::string_view local) {
  for (const auto& [name, raw] : xmlAttributes(tag)) {
    if (xmlLocalName(name) == local) return xmlAttributeValue(raw);
  }
  return std::nullopt;
}

std::string_view pieceText(const std::string* shared, std::pair<size_t, size_t> piece) {
  return piece.first == std::string::npos ? std::string_view("\n") : std::string_view(*shared).substr(piece.first, piece.second);
}

// Calls f with the characters of each piece in order until it returns false.
template <typename F>
bool forEachPieceText(const std::string* shared, const std::vector<std::pair<size_t, size_t>>& pieces, F&& f) {
  for (const auto& piece : pieces) {
    if (!f(pieceText(shared, piece))) return false;
  }
  return true;
}

}  // namespace

std::string BoundText::str() const {
  std::string out;
  forEachPieceText(shared_.get(), pieces_, [&](std::string_view s) {
    out += s;
    return true;
  });
  return out;
}

size_t BoundText::size() const {
  size_t n = 0;
  for (const auto& piece : pieces_) n += piece.second;
  return n;
}

bool BoundText::operator==(std::string_view s) const {
  if (size() != s.size()) return false;
  size_t at = 0;
  return forEachPieceText(shared_.get(), pieces_, [&](std::string_view run) {
    const bool same = s.substr(at, run.size()) == run;
    at += run.size();
    return same;
  });
}

bool BoundText::operator==(const BoundText& other) const {
  if (key() == other.key()) return true;
  if (size() != other.size()) return false;
  // Runs of the other text, taken bit by bit as this text's runs need them.
  size_t piece = 0, offset = 0;
  return forEachPieceText(shared_.get(), pieces_, [&](std::string_view run) {
    while (!run.empty()) {
      const std::string_view theirs = pieceText(other.shared_.get(), other.pieces_[piece]).substr(offset);
      const size_t n = std::min(run.size(), theirs.size());
      if (run.substr(0, n) != theirs.substr(0, n)) return false;
      run.remove_prefix(n);
      offset += n;
      if (n == theirs.size()) {
        ++piece;
        offset = 0;
      }
    }
    return true;
  });
}

struct BoundControlScan::State {
  // How an open control takes the texts that come: not at all; taking them but none came yet;
  // taking them with none but empty ones so far; or along with Texts, each text appended there
  // as it is appended to the control (its last piece open, from From to the end of Texts).
  enum class Taking { No, Fresh, Empty, Along };
  struct Open {
    bool Bound{false}, InProperties{false}, InContent{false}, TooLong{false};
    Taking How{Taking::No};
    std::vector<std::pair<size_t, size_t>> Pieces;  // of Texts (see BoundText)
    size_t Length{0};                               // of the closed pieces
    size_t From{0}, Limit{0};  // Along: its open piece's start; the size of Texts past which it is too long
    uint64_t ParagraphsSeen{0};  // the paragraphs ended when it last took a text
    BoundControl Control;        // but its text
    bool collecting() const { return Bound && InContent; }
    bool taking() const { return collecting() && !TooLong; }
  };
  std::vector<Open> Stack;
  std::vector<BoundControl> Done;
  std::string Buffer;
  XMLTagReader Tags;
  bool InRun{false};
  // The texts of every control, each written once: a text that every Along control takes goes
  // here once, so that nested controls share one copy and a text costs the same however many take it.
  std::shared_ptr<std::string> Texts = std::make_shared<std::string>();
  size_t Collecting{0};  // the open controls that are bound and in their content
  uint64_t Paragraphs{0}, ParagraphsAtText{0};  // the paragraphs ended; so many when the last text came
  std::vector<size_t> Fresh, Empty;             // by index in Stack, in order
  std::set<std::pair<size_t, size_t>> Limits;   // Along: its Limit and index
  // Where the next "dataBinding" lies at or after Binding.From (npos: none before Binding.To),
  // so that a control's properties are searched for it once, not after every "sdt".
  struct {
    size_t From{0}, At{std::string_view::npos}, To{0};
  } Binding;
  // A text element not all in the buffer yet: where it starts, its end tag once found, and where
  // to look on from.
  struct PendingText {
    size_t Start{0}, From{0};
    std::string Name;
    size_t EndTag{std::string_view::npos};
  };
  std::optional<PendingText> Text;

  bool collecting() const { return Collecting > 0; }

  // Changes the top control's state, keeping the count and the controls that take text.
  template <typename F>
  void change(F&& f) {
    Open& o = Stack.back();
    const bool collected = o.collecting(), took = o.taking();
    f(o);
    Collecting += o.collecting();
    Collecting -= collected;
    if (took && !o.taking()) stop(Stack.size() - 1);
    if (!took && o.taking()) {
      o.How = Taking::Fresh;
      Fresh.push_back(Stack.size() - 1);
    }
  }

  void stop(size_t i) {
    Open& o = Stack[i];
    if (o.How == Taking::Fresh) Fresh.pop_back();  // the top: the last of them
    if (o.How == Taking::Empty) Empty.pop_back();
    if (o.How == Taking::Along) {
      Limits.erase({o.Limit, i});
      if (Texts->size() > o.From) o.Pieces.emplace_back(o.From, Texts->size() - o.From);
      o.Length += Texts->size() - o.From;
      o.ParagraphsSeen = ParagraphsAtText;
    }
    o.How = Taking::No;
  }

  // A text for every control that takes text; after a paragraph has ended, each that has text
  // already takes a line break before it.
  void text(std::string_view s) {
    const bool lineBreak = Paragraphs > ParagraphsAtText;  // for the Along controls
    const size_t at = Texts->size(), textAt = at + (lineBreak ? 1 : 0);
    std::vector<size_t> joined;
    for (size_t i : Fresh) {
      Open& o = Stack[i];
      if (o.Length == 0) {
        o.How = Taking::Empty;
        Empty.push_back(i);
        continue;
      }
      const bool mine = Paragraphs > o.ParagraphsSeen;
      if (mine && !lineBreak) {
        o.Pieces.emplace_back(std::string::npos, 1);
        ++o.Length;
      }
      o.From = mine == lineBreak ? at : textAt;
      joined.push_back(i);
    }
    Fresh.clear();
    if (!s.empty()) {
      joined.insert(joined.end(), Empty.begin(), Empty.end());
      for (size_t i : Empty) Stack[i].From = textAt;
      Empty.clear();
    }
    ParagraphsAtText = Paragraphs;
    if (joined.empty() && Limits.empty()) return;  // nobody takes it
    if (lineBreak) *Texts += '\n';
    Texts->append(s);
    auto tooLong = [](Open& o) {
      o.TooLong = true;
      o.How = Taking::No;
      o.Pieces.clear();
    };
    for (size_t i : joined) {
      Open& o = Stack[i];
      o.How = Taking::Along;
      if (o.Length + (Texts->size() - o.From) > longestText) {
        tooLong(o);
        continue;
      }
      o.Limit = longestText - o.Length + o.From;
      Limits.emplace(o.Limit, i);
    }
    while (!Limits.empty() && Limits.begin()->first < Texts->size()) {
      tooLong(Stack[Limits.begin()->second]);
      Limits.erase(Limits.begin());
    }
  }

  size_t nextBinding(size_t pos) {
    constexpr std::string_view name = "dataBinding";
    if (pos < Binding.From || (Binding.At != std::string_view::npos && Binding.At < pos) ||
        (Binding.At == std::string_view::npos && Binding.To < Buffer.size())) {
      const size_t from = Binding.At == std::string_view::npos && pos >= Binding.From
                              ? std::max(pos, Binding.To >= name.size() ? Binding.To - name.size() : 0)
                              : pos;
      Binding.From = pos;
      Binding.At = Buffer.find(name, from);
      Binding.To = Buffer.size();
    }
    return Binding.At;
  }

  // The "<" of the next tag at or after pos whose name holds "sdt" (or, in a control's
  // properties, "dataBinding"); npos when there is none in the buffer.
  size_t nextControlTag(size_t pos) {
    const bool properties = !Stack.empty() && Stack.back().InProperties;
    const std::string_view b = Buffer;
    for (;;) {
      size_t i = b.find("sdt", pos);
      if (properties) i = std::min(i, nextBinding(pos));
      if (i == std::string_view::npos) return i;
      size_t j = i;
      while (j > 0 && i - j < 64 && xmlNameChar(static_cast<unsigned char>(b[j - 1]))) --j;
      if (j > 0 && b[j - 1] == '<') return j - 1;
      if (j > 1 && b[j - 1] == '/' && b[j - 2] == '<') return j - 2;
      pos = i + 1;
    }
  }

  // False when the tag's element is not all in the buffer yet (a text, then pending).
  bool take(const XMLTag& tag, size_t& pos) {
    const std::string_view local = tag.Local;
    if (local == "sdt") {
      if (!tag.End && !tag.Empty) Stack.emplace_back();
      if (tag.End && !Stack.empty()) {
        change([](Open& o) { o.InContent = false; });
        Open o = std::move(Stack.back());
        Stack.pop_back();
        if (o.Bound && !o.TooLong) {
          o.Control.Text = BoundText(Texts, std::move(o.Pieces));
          Done.push_back(std::move(o.Control));
        }
      }
      return true;
    }
    if (Stack.empty() || tag.Name.empty()) return true;
    Open& top = Stack.back();
    if (local == "sdtPr" && !tag.Empty) {
      top.InProperties = !tag.End;
    } else if (local == "sdtContent" && !tag.Empty) {
      change([&](Open& o) { o.InContent = !tag.End; });
    } else if (local == "dataBinding" && !tag.End && top.InProperties) {
      change([](Open& o) { o.Bound = true; });
      top.Control.XPath = attributeByLocal(tag.Text, "xpath").value_or("");
      top.Control.StoreItem = upperASCII(attributeByLocal(tag.Text, "storeItemID").value_or(""));
      top.Control.PrefixMappings = attributeByLocal(tag.Text, "prefixMappings").value_or("");
    } else if (!collecting() || prefixOf(tag.Name) == "m") {
      // text elsewhere, and equations, are not a bound control's text
    } else if (local == "r" && !tag.Empty) {
      InRun = !tag.End;
    } else if (local == "t" && !tag.End && !tag.Empty) {
      Text = PendingText{static_cast<size_t>(tag.Text.data() - Buffer.data()), pos, std::string(tag.Name)};
      return textEnds(pos);
    } else if ((local == "tab" || local == "br" || local == "cr") && !tag.End && InRun) {
      // only in a run: the tab stops of a paragraph's properties are no characters
      text(local == "tab" ? "\t" : "\n");
    } else if (local == "p" && tag.End) {
      ++Paragraphs;
    }
    return true;
  }

  // Takes the pending text once it has ended, pos then past it; false while it has not.
  bool textEnds(size_t& pos) {
    PendingText& t = *Text;
    if (t.EndTag == std::string_view::npos) {
      t.EndTag = findXMLEndTagOn(Buffer, t.From, t.Name);
      if (t.EndTag == std::string_view::npos) return false;
      t.From = t.EndTag;
    }
    const size_t close = Buffer.find('>', t.From);
    if (close == std::string_view::npos) {
      t.From = Buffer.size();
      return false;
    }
    std::optional<std::string> s = xmlElementText(std::string_view(Buffer).substr(t.Start, close + 1 - t.Start));
    text(s ? *s : std::string(1, '\0'));  // an unreadable text matches no bound value
    pos = close + 1;
    Text.reset();
    return true;
  }

  void erase(size_t n) {
    Buffer.erase(0, n);
    Tags.shift(n);
    Binding.From = Binding.From > n ? Binding.From - n : 0;
    Binding.To = Binding.To > n ? Binding.To - n : 0;
    if (Binding.At != std::string_view::npos && Binding.At < n) Binding = {};  // passed: search anew
    if (Binding.At != std::string_view::npos) Binding.At -= n;
    if (Text) {  // n is at most its start
      Text->Start -= n;
      Text->From -= n;
      if (Text->EndTag != std::string_view::npos) Text->EndTag -= n;
    }
  }
};

BoundControlScan::BoundControlScan() : state_(std::make_unique<State>()) {}
BoundControlScan::~BoundControlScan() = default;

void BoundControlScan::add(std::string_view piece) {
  State& s = *state_;
  s.Buffer.append(piece);
  size_t pos = 0;
  XMLTag tag;
  for (;;) {
    if (s.Text && !s.textEnds(pos)) {
      pos = s.Text->Start;
      break;
    }
    // Outside a bound control's content only the controls' own tags matter: found by their names.
    if (!s.collecting()) {
      const size_t lt = s.nextControlTag(pos);
      if (lt == std::string_view::npos) {
        pos = std::max(pos, s.Buffer.size() - std::min<size_t>(s.Buffer.size(), 64));  // a name cut short
        break;
      }
      pos = lt;
    }
    if (!s.Tags.next(s.Buffer, pos, tag)) break;
    if (!s.take(tag, pos)) {
      pos = s.Text->Start;
      break;
    }
  }
  s.erase(pos);
}

std::vector<BoundControl> BoundControlScan::finish() { return std::move(state_->Done); }

std::map<std::string, std::string> boundStoreParts(const PackageView& package) {
  std::map<std::string, std::string> out;
  const std::optional<std::string> rels = package.readAll("_rels/.rels");
  for (const PackageRelationship& r : rels ? parseRelationships(*rels) : std::vector<PackageRelationship>{}) {
    if (r.External) continue;
    const std::string part = resolvePartTarget("", r.Target);
    if (part.empty() || !package.has(part)) continue;
    if (r.Type.ends_with("/metadata/core-properties")) out.emplace(corePropertiesID, part);
    if (r.Type.ends_with("/extended-properties")) out.emplace(extendedPropertiesID, part);
  }
  // A custom XML item's relationships name its properties part, which holds its ID.
  for (const std::string& name : package.names()) {
    const size_t rels = name.rfind("_rels/");
    if (!name.starts_with("customXml/") || rels == std::string::npos || !name.ends_with(".rels")) continue;
    const std::string item = name.substr(0, rels) + name.substr(rels + 6, name.size() - rels - 6 - 5);
    const std::optional<std::string> itemRels = package.readAll(name);
    if (!itemRels || !package.has(item)) continue;
    for (const PackageRelationship& r : parseRelationships(*itemRels)) {
      if (r.External || !r.Type.ends_with("/customXmlProps")) continue;
      const std::optional<std::string> props = package.readAll(resolvePartTarget(item, r.Target));
      XMLTag tag;
      for (size_t pos = 0; props && nextXMLTag(*props, pos, tag);) {
        if (tag.End || tag.Local != "datastoreItem") continue;
        if (std::optional<std::string> id = attributeByLocal(tag.Text, "itemID")) out.emplace(upperASCII(*id), item);
        break;
      }
    }
  }
  return out;
}

namespace {

struct Step {
  std::string Namespace;
  std::string Local;
  uint64_t Index{1};
};

// "xmlns:ns0='uri' xmlns:ns1='uri'"; nullopt when it is something else.
std::optional<std::map<std::string, std::string, std::less<>>> parseMappings(std::string_view s) {
  std::map<std::string, std::string, std::less<>> out;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && xmlSpace(s[i])) ++i;
    if (i == s.size()) return out;
    if (s.substr(i, 6) != "xmlns:") return std::nullopt;
    i += 6;
    const size_t eq = s.find('=', i);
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
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view step = path.substr(i, end - i);
    Step s;
    if (const size_t open = step.find('['); open != std::string_view::npos) {
      if (!step.ends_with(']') || open + 2 > step.size() - 1) return std::nullopt;
      s.Index = 0;
      for (char d : step.substr(open + 1, step.size() - open - 2)) {
        if (d < '0' || d > '9' || s.Index > 1'000'000) return std::nullopt;
        s.Index = s.Index * 10 + static_cast<uint64_t>(d - '0');
      }
      if (s.Index == 0) return std::nullopt;
      step = step.substr(0, open);
    }
    const size_t colon = step.find(':');
    s.Local = std::string(colon == std::string_view::npos ? step : step.substr(colon + 1));
    if (s.Local.empty() || !xmlNameStart(static_cast<unsigned char>(s.Local[0]))) return std::nullopt;
    for (char c : s.Local) {
      if (c == ':' || !xmlNameChar(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (colon != std::string_view::npos) {
      auto uri = ns->find(step.substr(0, colon));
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
    size_t node = 0;
    for (const Step& s : steps) {
      const auto key = std::make_tuple(intern(s.Namespace), s.Local, s.Index);
      auto [child, fresh] = nodes_[node].Children.try_emplace(key, nodes_.size());
      if (fresh) nodes_.emplace_back();
      node = child->second;
    }
    if (!nodes_[node].Path) {
      nodes_[node].Path = found_.size();
      found_.emplace_back();
    }
    return *nodes_[node].Path;
  }

  // Where each path's element starts and ends in the part (nullopt for none).
  Result<std::vector<std::optional<std::pair<size_t, size_t>>>> walk(std::string_view part, const Checkpoint& checkpoint) {
    const size_t unknown = intern("?"), xml = intern("http://www.w3.org/XML/1998/namespace"), none = intern("");
    std::map<std::string, std::vector<size_t>, std::less<>> declared;  // a prefix ("" the default) to its URIs in scope
    std::vector<Frame> stack(1);
    stack[0].Node = 0;
    bool unreadable = false;  // a namespace that cannot be read: no element after it is found
    size_t checked = 0;
    XMLTag tag;
    for (size_t pos = 0; nextXMLTag(part, pos, tag);) {
      if (checkpoint && pos - checked >= checkEvery) {
        if (auto s = checkpoint(); !s) return fail(s.error());
        checked = pos;
      }
      if (tag.Name.empty()) continue;
      if (tag.End) {
        if (stack.size() > 1) close(stack, declared, pos);
        continue;
      }
      Frame f;
      for (const auto& [name, raw] : xmlAttributes(tag.Text)) {
        if (unreadable || (name != "xmlns" && !name.starts_with("xmlns:"))) continue;
        std::optional<std::string> uri = xmlAttributeValue(raw);
        if (!uri) {
          unreadable = true;
          break;
        }
        std::string prefix(name == "xmlns" ? std::string_view() : name.substr(6));
        declared[prefix].push_back(intern(*uri));
        f.Declared.push_back(std::move(prefix));
      }
      const Frame& parent = stack.back();
      if (!unreadable && parent.Node) {
        const std::string_view prefix = prefixOf(tag.Name);
        std::optional<size_t> uri;
        if (prefix == "xml") {
          uri = xml;
        } else if (auto d = declared.find(prefix); d != declared.end() && !d->second.empty()) {
          uri = d->second.back();
        } else if (prefix.empty()) {
          uri = none;
        }
        const uint64_t n = ++stack.back().Children[{uri.value_or(unknown), std::string(tag.Local)}];
        const Node& node = nodes_[*stack.back().Node];
        if (auto child = node.Children.find(std::make_tuple(uri.value_or(unknown), std::string(tag.Local), n));
            uri && child != node.Children.end()) {
          f.Node = child->second;
          if (auto path = nodes_[child->second].Path; path && !found_[*path]) {
            f.Start = static_cast<size_t>(tag.Text.data() - part.data());
            found_[*path] = std::make_pair(*f.Start, std::string_view::npos);
            f.Path = path;
          }
        }
      }
      stack.push_back(std::move(f));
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

  void close(std::vector<Frame>& stack, std::map<std::string, std::vector<size_t>, std::less<>>& declared, size_t end) {
    Frame& f = stack.back();
    for (const std::string& prefix : f.Declared) declared[prefix].pop_back();
    if (f.Path) found_[*f.Path]->second = end;
    stack.pop_back();
  }

  // Namespaces by number, so that a long one is compared once.
  size_t intern(const std::string& uri) { return uris_.try_emplace(uri, uris_.size()).first->second; }

  std::vector<Node> nodes_ = std::vector<Node>(1);
  std::vector<std::optional<std::pair<size_t, size_t>>> found_;
  std::map<std::string, size_t, std::less<>> uris_;
};

struct Edit {
  size_t Start{0}, End{0};  // the element's content
  const BoundText* Text{nullptr};
  bool Conflict{false};
};

// Comparisons of texts, each pair made once: controls nested in one another share their texts'
// pieces, so that such controls cost one comparison, not one each.
class Comparisons {
 public:
  bool equal(const BoundText& a, const BoundText& b) {
    auto [at, fresh] = results_.try_emplace(std::make_pair(a.key(), b.key()));
    if (fresh) at->second = a == b;
    return at->second;
  }
  // The element's text of a path and a text.
  bool equal(size_t path, const std::optional<std::string>& element, const BoundText& t) {
    auto [at, fresh] = results_.try_emplace(std::make_pair(BoundText::Key{nullptr, {{path, 0}}}, t.key()));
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
    if (compared.equal(c.After, c.Before.Text)) continue;
    auto [path, fresh] = byPath.try_emplace({c.Before.XPath, c.Before.PrefixMappings});
    if (fresh) {
      std::optional<std::vector<Step>> steps = parsePath(c.Before.XPath, c.Before.PrefixMappings);
      if (steps && !steps->empty()) path->second = paths.add(*steps);
    }
    if (path->second) wanted.emplace_back(&c, *path->second);
  }
  if (wanted.empty()) return std::optional<std::string>();
  auto found = paths.walk(part, checkpoint);
  if (!found) return fail(found.error());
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
    const size_t start = at->first + element.find('>') + 1;
    const size_t end = at->first + element.rfind("</");
    auto [same, first] = byStart.try_emplace(start, edits.size());
    if (first) {
      edits.push_back({start, end, &c->After});
    } else if (!compared.equal(*edits[same->second].Text, c->After)) {
      edits[same->second].Conflict = true;
    }
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
  std::string out;
  size_t copied = 0;
  for (const Edit& e : edits) {
    if (e.Conflict) continue;
    out.append(part.substr(copied, e.Start - copied));
    xmlEscapeTo(out, e.Text->str());
    copied = e.End;
  }
  if (copied == 0) return std::optional<std::string>();
  out.append(part.substr(copied));
  return std::optional<std::string>(std::move(out));
}
