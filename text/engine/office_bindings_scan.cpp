#include "text/engine/office_bindings_scan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "core/base/strings.h"
#include "text/engine/office_rels.h"
#include "text/engine/xml_text.h"

namespace {

constexpr size_t longestText = 65536;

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
      top.Control.XPath = xmlAttributeByLocal(tag.Text, "xpath").value_or("");
      top.Control.StoreItem = asciiUpper(xmlAttributeByLocal(tag.Text, "storeItemID").value_or(""));
      top.Control.PrefixMappings = xmlAttributeByLocal(tag.Text, "prefixMappings").value_or("");
    } else if (!collecting() || xmlPrefix(tag.Name) == "m") {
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
