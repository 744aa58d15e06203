#include "text/engine/office_bindings.h"

#include <algorithm>
#include <cstdint>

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

}  // namespace

struct BoundControlScan::State {
  struct Open {
    bool Bound{false}, InProperties{false}, InContent{false}, TooLong{false};
    bool ParagraphEnded{false};  // a paragraph of the content ended after some text
    BoundControl Control;
  };
  std::vector<Open> Stack;
  std::vector<BoundControl> Done;
  std::string Buffer;
  XMLTagReader Tags;
  bool InRun{false};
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

  bool collecting() const {
    return std::any_of(Stack.begin(), Stack.end(), [](const Open& o) { return o.Bound && o.InContent; });
  }

  void text(std::string_view s) {
    for (Open& o : Stack) {
      if (!o.Bound || !o.InContent || o.TooLong) continue;
      if (o.ParagraphEnded) o.Control.Text += '\n';
      o.ParagraphEnded = false;
      o.Control.Text += s;
      if (o.Control.Text.size() > longestText) o.TooLong = true;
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
        Open o = std::move(Stack.back());
        Stack.pop_back();
        if (o.Bound && !o.TooLong) Done.push_back(std::move(o.Control));
      }
      return true;
    }
    if (Stack.empty() || tag.Name.empty()) return true;
    Open& top = Stack.back();
    if (local == "sdtPr" && !tag.Empty) {
      top.InProperties = !tag.End;
    } else if (local == "sdtContent" && !tag.Empty) {
      top.InContent = !tag.End;
    } else if (local == "dataBinding" && !tag.End && top.InProperties) {
      top.Bound = true;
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
      for (Open& o : Stack) o.ParagraphEnded = o.ParagraphEnded || !o.Control.Text.empty();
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

struct Frame {
  std::map<std::string, std::string, std::less<>> Declared;  // prefix ("" the default) to URI
  std::map<std::string, uint64_t> Children;                   // "{uri}local" to how many so far
  bool OnPath{false};
};

std::optional<std::string> resolve(const std::vector<Frame>& stack, std::string_view prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  for (auto f = stack.rbegin(); f != stack.rend(); ++f) {
    if (auto d = f->Declared.find(prefix); d != f->Declared.end()) return d->second;
  }
  if (prefix.empty()) return "";
  return std::nullopt;
}

// The element the path names: where it starts and where it ends.
std::optional<std::pair<size_t, size_t>> locate(std::string_view part, const std::vector<Step>& steps) {
  std::vector<Frame> stack(1);
  stack[0].OnPath = true;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(part, pos, tag);) {
    if (tag.Name.empty()) continue;
    if (tag.End) {
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    Frame f;
    for (const auto& [name, raw] : xmlAttributes(tag.Text)) {
      if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
      std::optional<std::string> uri = xmlAttributeValue(raw);
      if (!uri) return std::nullopt;
      f.Declared[std::string(name == "xmlns" ? std::string_view() : name.substr(6))] = *uri;
    }
    stack.push_back(std::move(f));
    const std::optional<std::string> uri = resolve(stack, prefixOf(tag.Name));
    const size_t depth = stack.size() - 1;
    Frame& parent = stack[depth - 1];
    const uint64_t n = ++parent.Children["{" + uri.value_or("?") + "}" + std::string(tag.Local)];
    const Step* step = depth <= steps.size() ? &steps[depth - 1] : nullptr;
    stack.back().OnPath = parent.OnPath && uri && step && step->Namespace == *uri && step->Local == tag.Local &&
                          step->Index == n;
    if (stack.back().OnPath && depth == steps.size()) {
      const size_t start = static_cast<size_t>(tag.Text.data() - part.data());
      if (tag.Empty) return std::make_pair(start, pos);
      const size_t end = findXMLElementEnd(part, pos, tag.Name);
      if (end == std::string_view::npos) return std::nullopt;
      return std::make_pair(start, end);
    }
    if (tag.Empty) stack.pop_back();
  }
  return std::nullopt;
}

struct Edit {
  size_t Start{0}, End{0};  // the element's content
  std::string Text;
  bool Conflict{false};
};

}  // namespace

std::optional<std::string> followBoundControls(std::string_view part, const std::vector<BoundChange>& changes) {
  std::vector<Edit> edits;
  for (const BoundChange& c : changes) {
    if (c.After == c.Before.Text) continue;
    std::optional<std::vector<Step>> steps = parsePath(c.Before.XPath, c.Before.PrefixMappings);
    if (!steps || steps->empty()) continue;
    std::optional<std::pair<size_t, size_t>> at = locate(part, *steps);
    if (!at) continue;
    const std::string_view element = part.substr(at->first, at->second - at->first);
    if (xmlElementText(element) != c.Before.Text) continue;  // no element that holds the text alone
    const size_t start = at->first + element.find('>') + 1;
    const size_t end = at->first + element.rfind("</");
    auto same = std::find_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.Start == start; });
    if (same == edits.end()) {
      edits.push_back({start, end, xmlEscape(c.After)});
    } else if (same->Text != xmlEscape(c.After)) {
      same->Conflict = true;
    }
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
  std::string out;
  size_t copied = 0;
  for (const Edit& e : edits) {
    if (e.Conflict) continue;
    out.append(part.substr(copied, e.Start - copied));
    out += e.Text;
    copied = e.End;
  }
  if (copied == 0) return std::nullopt;
  out.append(part.substr(copied));
  return out;
}
