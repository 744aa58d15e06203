#include "text/engine/xml_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/engine/xml_text.h"

namespace {

// The names of the open elements, kept apart from the bytes they were read from, which a check
// in pieces drops as it goes.
class OpenElements {
 public:
  bool empty() const { return ends_.empty(); }
  void push(std::string_view name) {
    names_.append(name);
    ends_.push_back(names_.size());
  }
  bool innermostIs(std::string_view name) const {
    return !ends_.empty() && std::string_view(names_).substr(innermostStart()) == name;
  }
  void pop() {
    names_.resize(innermostStart());
    ends_.pop_back();
  }

 private:
  size_t innermostStart() const { return ends_.size() > 1 ? ends_[ends_.size() - 2] : 0; }

  std::string names_;
  std::vector<size_t> ends_;
};

// Reads the document construct by construct from s, a window of its bytes with no bad character.
// When more bytes come after s (last unset), a construct that runs past its end is no fault:
// run() stops before it and leaves it for the next window.
struct Checker {
  std::string_view s;
  bool last{true};
  size_t i{0};
  bool hitEnd{false};  // the construct being read ran past the end of s
  OpenElements open;
  bool rootSeen{false};

  bool atEnd() {
    if (i < s.size()) return false;
    hitEnd = true;
    return true;
  }
  size_t find(std::string_view what, size_t from) {
    size_t k = s.find(what, from);
    if (k == std::string_view::npos) hitEnd = true;
    return k;
  }
  // Compared byte by byte: the literals are a few bytes long, and this runs for every tag.
  bool at(std::string_view lit) {
    const size_t n = std::min(lit.size(), s.size() - i);
    for (size_t k = 0; k < n; ++k) {
      if (s[i + k] != lit[k]) return false;
    }
    if (n == lit.size()) return true;
    hitEnd = true;  // the rest of s is a beginning of lit
    return false;
  }
  void skipSpace() { while (i < s.size() && xmlSpace(s[i])) ++i; }

  std::string_view name() {
    size_t start = i;
    if (i >= s.size() || !xmlNameStart(static_cast<unsigned char>(s[i]))) return {};
    while (i < s.size() && xmlNameChar(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(start, i - start);
  }

  // Skips to just past `end`; false when it never comes.
  bool skipPast(std::string_view end) {
    size_t k = find(end, i);
    if (k == std::string_view::npos) return false;
    i = k + end.size();
    return true;
  }

  // Character data up to the next '<'; outside the root only white space is allowed.
  bool text() {
    size_t end = s.find('<', i);
    if (end == std::string_view::npos) {
      end = s.size();
      if (!last) {  // read on up to what more bytes could still make a reference or "]]>"
        while (end > i && s.size() - end < 2 && s[end - 1] == ']') --end;
        const size_t amp = end > i ? s.rfind('&', end - 1) : std::string_view::npos;
        if (amp != std::string_view::npos && amp >= i && s.substr(amp, end - amp).find(';') == std::string_view::npos) end = amp;
        if (end == i) return !(hitEnd = true);
      }
    }
    std::string_view t = s.substr(i, end - i);
    if (open.empty()) {
      for (char c : t) if (!xmlSpace(c)) return false;
      i = end;
      return true;
    }
    for (size_t k = 0; k < t.size();) {
      char c = t[k];
      if (c == '&') {
        if (!xmlReadReference(t, k, nullptr)) { i += k; return false; }
      } else if (c == ']' && t.substr(k).starts_with("]]>")) {
        i += k;
        return false;
      } else {
        ++k;
      }
    }
    i = end;
    return true;
  }

  bool startTag() {
    ++i;  // '<'
    std::string_view n = name();
    if (n.empty()) return false;
    if (open.empty() && rootSeen) return false;  // a second root
    while (true) {
      size_t before = i;
      skipSpace();
      if (atEnd()) return false;
      if (s[i] == '>') { ++i; break; }
      if (at("/>")) {
        i += 2;
        if (open.empty()) rootSeen = true;
        return true;
      }
      if (i == before || name().empty()) return false;
      skipSpace();
      if (atEnd() || s[i] != '=') return false;
      ++i;
      skipSpace();
      if (atEnd() || (s[i] != '"' && s[i] != '\'')) return false;
      char q = s[i++];
      size_t close = find(std::string_view(&q, 1), i);
      if (close == std::string_view::npos) return false;
      std::string_view value = s.substr(i, close - i);
      for (size_t k = 0; k < value.size();) {
        auto b = static_cast<unsigned char>(value[k]);
        if (b == '<') { i += k; return false; }
        if (b == '&') {
          if (!xmlReadReference(value, k, nullptr)) { i += k; return false; }
        } else {
          ++k;
        }
      }
      i = close + 1;
    }
    open.push(n);
    rootSeen = true;
    return true;
  }

  bool endTag() {
    i += 2;  // "</"
    std::string_view n = name();
    if (atEnd() || n.empty() || !open.innermostIs(n)) return false;
    skipSpace();
    if (atEnd() || s[i] != '>') return false;
    ++i;
    open.pop();  // only now: a tag cut by the end of a window is read again
    return true;
  }

  // "<![CDATA[" is the longest opening that tells one construct from another.
  static constexpr size_t longestOpening = 9;

  // Reads s from i; true when it holds no fault (the rest left for more bytes, if any), false
  // with i at the first fault.
  bool run() {
    while (i < s.size()) {
      if (!last && s.size() - i < longestOpening) return true;
      size_t start = i;
      hitEnd = false;
      bool ok;
      // The byte after '<' tells the construct (a start tag for anything else).
      const char after = i + 1 < s.size() ? s[i + 1] : '\0';
      if (s[i] != '<') {
        ok = text();  // a fault inside points i at the bad character
      } else if (after == '/') {
        ok = endTag();
      } else if (after == '!') {
        if (at("<!--")) {
          i += 4;
          ok = skipPast("-->");
        } else if (at("<![CDATA[")) {
          i += 9;
          ok = !open.empty() && skipPast("]]>");
        } else {
          ok = false;  // a document type declaration, or stray markup
        }
      } else if (after == '?') {
        i += 2;
        ok = !name().empty() && skipPast("?>");
      } else {
        ok = startTag();
      }
      if (ok) continue;
      if (hitEnd && !last) {
        i = start;
        return true;
      }
      if (s[start] == '<') i = start;
      return false;
    }
    return !last || (rootSeen && open.empty());
  }
};

Status notWellFormed(uint64_t at) { return fail("XML noto‘g‘ri (" + std::to_string(at) + "-bayt)"); }

}  // namespace

Status checkXMLWellFormed(std::string_view doc) {
  size_t bad = xmlFirstBadChar(doc);
  if (bad == std::string_view::npos) {
    Checker c{doc};
    if (c.at("\xEF\xBB\xBF")) c.i = 3;
    if (c.run()) return {};
    bad = c.i;
  }
  return notWellFormed(bad);
}

// A bad character anywhere wins over a fault of structure, as in checkXMLWellFormed: after a
// fault the pieces are still scanned for one.
struct XMLWellFormedCheck::State {
  std::string window;        // the bytes not read yet
  uint64_t base{0};          // where window[0] is in the document
  size_t clean{0};           // window[0, clean) holds no bad character
  size_t retryAt{0};         // a construct left for more bytes is read again once clean reaches this
  bool started{false};       // a leading byte-order mark is behind
  uint64_t badAt{std::string_view::npos};      // the first bad character
  uint64_t faultAt{std::string_view::npos};    // the first fault of structure
  Checker structure;

  void drop(size_t n) {
    window.erase(0, n);
    base += n;
    clean -= n;
  }

  void scanCharacters(bool last) {
    size_t bad = xmlFirstBadChar(std::string_view(window).substr(clean));
    if (bad == std::string_view::npos) {
      clean = window.size();
    } else if (!last && window.size() - (clean + bad) < 4) {
      clean += bad;  // perhaps a character that the next piece completes
    } else {
      badAt = base + clean + bad;
    }
  }

  void readStructure(bool last) {
    const bool whole = last && clean == window.size();
    if (!whole && clean < retryAt) return;
    structure.s = std::string_view(window).substr(0, clean);
    structure.last = whole;
    structure.i = 0;
    if (!started) {
      if (!whole && clean < 3) return;
      if (structure.at("\xEF\xBB\xBF")) structure.i = 3;
      started = true;
    }
    if (!structure.run()) {
      faultAt = base + structure.i;
      return;
    }
    drop(structure.i);
    retryAt = 2 * clean;
  }

  void step(bool last) {
    if (badAt != std::string_view::npos) return;
    scanCharacters(last);
    if (badAt != std::string_view::npos) {
      window = std::string();
      return;
    }
    if (faultAt == std::string_view::npos) readStructure(last);
    if (faultAt != std::string_view::npos) drop(clean);
  }
};

XMLWellFormedCheck::XMLWellFormedCheck() : state_(std::make_unique<State>()) {}
XMLWellFormedCheck::~XMLWellFormedCheck() = default;

void XMLWellFormedCheck::add(std::string_view piece) {
  if (state_->badAt != std::string_view::npos) return;
  state_->window.append(piece);
  state_->step(false);
}

bool XMLWellFormedCheck::refused() const { return state_->badAt != std::string_view::npos || state_->faultAt != std::string_view::npos; }

Status XMLWellFormedCheck::finish() {
  state_->step(true);
  if (state_->badAt != std::string_view::npos) return notWellFormed(state_->badAt);
  if (state_->faultAt != std::string_view::npos) return notWellFormed(state_->faultAt);
  return {};
}
