#pragma once
// The paragraphs and text elements of an Office XML part (what office_xml.h converts), found by a
// scan of bytes. Below the three functions, the scan itself (namespace xmlscan), which the
// converter walks: read it only for that.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "text/engine/xml_reader.h"
#include "text/engine/xml_text.h"

// The text elements' pattern; compiled once, shared read-only by every thread.
const RE2& xmlTextPattern();

// Every paragraph (the outermost) or text element in text, left to right and without overlap. In
// text that is valid UTF-8 of allowed characters (every part that passed the well-formedness
// check) both are found by a scan of the bytes, many times faster than RE2: the text elements are
// the matches of xmlTextPattern outside comments, CDATA sections, instructions and declarations,
// and those whose character data holds CDATA sections. In other text, the text elements go
// through RE2 itself, whose "." and classes never match a bad byte, and no paragraph spans a
// character that XML does not allow. A paragraph start whose end tag is not there (so not a
// well-formed part) ends the paragraphs found.
enum class XMLPattern { Paragraph, TextRun };
std::vector<std::string_view> xmlMatches(XMLPattern pattern, std::string_view text);
// Whether an element of this qualified name is a paragraph.
bool xmlParagraphName(std::string_view name);

namespace xmlscan {

// RE2's \s.
inline bool reSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

inline bool prefixChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// True when s holds lit at p.
inline bool holds(std::string_view s, size_t p, std::string_view lit) {
  if (p > s.size() || s.size() - p < lit.size()) return false;
  for (size_t k = 0; k < lit.size(); ++k) {
    if (s[p + k] != lit[k]) return false;
  }
  return true;
}

// The first occurrence at or after a position of one of a few literals with the same first byte.
// Queries mostly come in increasing order, and the last answer is reused while it still holds,
// so no byte is searched twice.
class NextLiteral {
 public:
  NextLiteral(std::string_view text, std::initializer_list<std::string_view> literals) : text_(text) {
    for (std::string_view lit : literals) literals_[count_++] = lit;
  }

  // Where the first occurrence starts, std::string_view::npos when there is none; size() is its length.
  size_t at(size_t pos) {
    if (pos < from_ || pos > found_) {
      from_ = pos;
      found_ = search(pos);
    }
    return found_;
  }
  size_t size() const { return size_; }

 private:
  size_t search(size_t pos) {
    for (size_t p = text_.find(literals_[0][0], pos); p != std::string_view::npos; p = text_.find(literals_[0][0], p + 1)) {
      for (size_t k = 0; k < count_; ++k) {
        if (holds(text_, p, literals_[k])) {
          size_ = literals_[k].size();
          return p;
        }
      }
    }
    return std::string_view::npos;
  }

  std::string_view text_;
  std::string_view literals_[2];
  size_t count_{0};
  size_t from_{std::string_view::npos}, found_{std::string_view::npos}, size_{0};
};

// A start or end tag of a paragraph's qualified name at s[lt]; Past is past its ">". A start tag
// ends at its first ">", as the paragraph pattern reads it; an empty element ("<w:p/>") is none.
struct ParagraphTag {
  enum { None, Start, End } What{None};
  size_t Past{0};
};

inline ParagraphTag paragraphTagAt(std::string_view s, size_t lt, std::string_view name) {
  const bool end = lt + 1 < s.size() && s[lt + 1] == '/';
  const size_t at = lt + 1 + (end ? 1 : 0), after = at + name.size();
  if (after >= s.size() || !holds(s, at, name) || (s[after] != '>' && !reSpace(s[after]))) return {};
  const size_t gt = s.find('>', after);
  if (gt == std::string_view::npos || (!end && s[gt - 1] == '/')) return {};
  return {end ? ParagraphTag::End : ParagraphTag::Start, gt + 1};
}

// The two patterns as a scan of bytes.
//   text run (on valid UTF-8 a match of the scan is a match of RE2): "<" [prefix ":"] "t", then
//     '>' or \s; the start tag ends at the first '>', the character data at the first '<'
//     ([^<]*), which must open "</" [prefix ":"] "t>". A start whose match fails is skipped and
//     the scan goes on at the next '<', as RE2 would.
//     Runs are looked for outside comments, CDATA sections, instructions and declarations
//     (xml_reader.h); the character data may hold CDATA sections.
//   paragraph: "<" [prefix ":"] "p", "si" or "is", then '>' or \s; the start tag ends at the
//     first '>' (an empty element is none), the paragraph with the end tag of the same qualified
//     name that matches it, the starts and ends of that name between them counted. Comments,
//     CDATA sections, instructions and declarations hold no tag. A start tag or a construct that
//     is not closed in s (never so in a well-formed part) ends the matches, so that no byte is
//     searched twice.
// Without `last`, more bytes may follow s: a paragraph start that they could still decide stops
// the scan, and undecided() tells where.
class PatternScan {
 public:
  PatternScan(XMLPattern pattern, std::string_view s, bool last = true) : pattern_(pattern), s_(s), last_(last) {}

  std::optional<std::string_view> next(size_t from) {
    for (size_t p = s_.find('<', from); p != std::string_view::npos; p = s_.find('<', p + 1)) {
      if (pattern_ == XMLPattern::TextRun) {
        const size_t skip = xmlConstructEnd(s_, p);
        if (skip == std::string_view::npos) return std::nullopt;
        if (skip) {
          p = skip - 1;
          continue;
        }
        const size_t end = textRunEnd(p);
        if (end == std::string_view::npos) continue;
        if (end == noMore) return std::nullopt;
        return s_.substr(p, end - p);
      }
      const Found at = paragraphAt(p);
      if (at.What == Found::Paragraph) return s_.substr(p, at.End - p);
      if (at.What == Found::Stop) return std::nullopt;
      if (at.What == Found::Skipped) p = at.End - 1;
    }
    return std::nullopt;
  }

  size_t undecided() const { return undecided_; }

 private:
  static constexpr size_t noMore = std::string_view::npos - 1;  // no match at p nor at any later start (yet)

  struct Found {
    enum { Nothing, Skipped, Paragraph, Stop } What;
    size_t End{0};  // past the paragraph or the skipped construct
  };

  // No paragraph starts at p or after it (yet).
  Found stop(size_t p) {
    if (!last_) undecided_ = p;
    return {Found::Stop};
  }

  bool startTagEnds(size_t at) const { return at < s_.size() && (s_[at] == '>' || reSpace(s_[at])); }

  // Past "t" or "prefix:t" at s[at] (the prefix tried first, as the greedy "?" does); std::string_view::npos if neither.
  size_t textNameEnd(size_t at) const {
    size_t k = at;
    while (k < s_.size() && prefixChar(s_[k])) ++k;
    if (k > at && k + 1 < s_.size() && s_[k] == ':' && s_[k + 1] == 't') return k + 2;
    return at < s_.size() && s_[at] == 't' ? at + 1 : std::string_view::npos;
  }

  // Past a paragraph's qualified name at s[at]; std::string_view::npos when none is there, s.size()
  // when s ends before it is known.
  size_t paragraphNameEnd(size_t at) const {
    auto word = [&](size_t k) {
      while (k < s_.size() && prefixChar(s_[k])) ++k;
      return k;
    };
    size_t local = at, end = word(at);
    if (end < s_.size() && s_[end] == ':' && end > at) {
      local = end + 1;
      end = word(local);
    }
    if (end == s_.size()) return end;
    const std::string_view name = s_.substr(local, end - local);
    return name == "p" || name == "si" || name == "is" ? end : std::string_view::npos;
  }

  Found paragraphAt(size_t p) {
    const size_t skip = xmlConstructEnd(s_, p);
    if (skip == std::string_view::npos) return stop(p);
    if (skip) return {Found::Skipped, skip};
    const size_t nameEnd = paragraphNameEnd(p + 1);
    if (nameEnd == std::string_view::npos) return {};
    if (nameEnd == s_.size()) return last_ ? Found{} : stop(p);
    if (!startTagEnds(nameEnd)) return {};
    const size_t gt = gt_.at(nameEnd);
    if (gt == std::string_view::npos) return stop(p);
    if (s_[gt - 1] == '/') return {};
    const size_t end = matchingEnd(gt + 1, s_.substr(p + 1, nameEnd - p - 1));
    if (end == std::string_view::npos) return stop(p);
    return {Found::Paragraph, end};
  }

  // Past the end tag that matches a start tag of name before from; npos when it is not in s.
  size_t matchingEnd(size_t from, std::string_view name) const {
    size_t depth = 1;
    for (size_t lt = s_.find('<', from); lt != std::string_view::npos; lt = s_.find('<', lt + 1)) {
      const size_t skip = xmlConstructEnd(s_, lt);
      if (skip == std::string_view::npos) return skip;
      if (skip) {
        lt = skip - 1;
        continue;
      }
      const ParagraphTag tag = paragraphTagAt(s_, lt, name);
      if (tag.What == ParagraphTag::Start) ++depth;
      if (tag.What == ParagraphTag::End && --depth == 0) return tag.Past;
    }
    return std::string_view::npos;
  }

  // The end of a text-run match at p, std::string_view::npos when none starts there.
  size_t textRunEnd(size_t p) {
    size_t nameEnd = textNameEnd(p + 1);
    if (nameEnd == std::string_view::npos || !startTagEnds(nameEnd)) return std::string_view::npos;
    size_t gt = gt_.at(nameEnd);
    if (gt == std::string_view::npos) return noMore;
    size_t lt = lt_.at(gt + 1);
    while (lt != std::string_view::npos && holds(s_, lt, "<![CDATA[")) {
      const size_t close = s_.find("]]>", lt + 9);
      if (close == std::string_view::npos) return noMore;
      lt = lt_.at(close + 3);
    }
    if (lt == std::string_view::npos) return noMore;
    if (lt + 1 >= s_.size() || s_[lt + 1] != '/') return std::string_view::npos;
    size_t closeEnd = textNameEnd(lt + 2);
    return closeEnd < s_.size() && s_[closeEnd] == '>' ? closeEnd + 1 : std::string_view::npos;
  }

  XMLPattern pattern_;
  std::string_view s_;
  bool last_;
  size_t undecided_{std::string_view::npos};
  NextLiteral gt_{s_, {">"}}, lt_{s_, {"<"}};
};

// Where the first text-run match in s may start: at a '<' that opens a text element, or at one
// that the bytes of s cannot yet tell (more may follow, a comment or the like not closed yet
// among them); s.size() when there is none. Every byte before it is copied as it is, whatever
// comes after.
inline size_t firstTextRunStart(std::string_view s) {
  const size_t n = s.size();
  for (size_t p = s.find('<'); p != std::string_view::npos; p = s.find('<', p + 1)) {
    const size_t skip = xmlConstructEnd(s, p);
    if (skip == std::string_view::npos) return p;
    if (skip) {
      p = skip - 1;
      continue;
    }
    size_t k = p + 1;
    while (k < n && prefixChar(s[k])) ++k;
    if (k >= n) return p;
    size_t nameEnd = std::string_view::npos;  // as PatternScan::textNameEnd: "prefix:t" first, then "t"
    if (k > p + 1 && s[k] == ':') {
      if (k + 1 >= n) return p;
      if (s[k + 1] == 't') nameEnd = k + 2;
    }
    if (nameEnd == std::string_view::npos && s[p + 1] == 't') nameEnd = p + 2;
    if (nameEnd == std::string_view::npos) continue;
    if (nameEnd >= n || s[nameEnd] == '>' || reSpace(s[nameEnd])) return p;
  }
  return n;
}

// The matches of one pattern in one text, left to right: by the scan on valid UTF-8; in other
// text the runs by RE2, and the paragraphs by the scan of each stretch between characters that
// XML does not allow, which no paragraph spans (`last` is for the scan of valid text).
class Matches {
 public:
  Matches(XMLPattern pattern, std::string_view text, bool validUTF8, bool last = true)
      : pattern_(pattern),
        text_(text),
        valid_(validUTF8),
        scan_(pattern, validUTF8 ? text : std::string_view(), last) {}

  std::optional<std::string_view> next(size_t from) {
    if (valid_) return scan_.next(from);
    if (pattern_ == XMLPattern::Paragraph) return nextInStretches(from);
    re2::StringPiece found;
    if (from >= text_.size() || !xmlTextPattern().Match(re2::StringPiece(text_.data(), text_.size()), from,
                                                        text_.size(), RE2::UNANCHORED, &found, 1)) {
      return std::nullopt;
    }
    return std::string_view(found.data(), found.size());
  }

  size_t undecided() const { return valid_ ? scan_.undecided() : std::string_view::npos; }

 private:
  std::optional<std::string_view> nextInStretches(size_t from) {
    while (from < text_.size()) {
      if (from < stretchFrom_ || from >= stretchEnd_) {
        const size_t bad = xmlFirstBadChar(text_.substr(from));
        if (bad == 0) {
          ++from;
          continue;
        }
        stretchFrom_ = from;
        stretchEnd_ = bad == std::string_view::npos ? text_.size() : from + bad;
        scan_ = PatternScan(pattern_, text_.substr(stretchFrom_, stretchEnd_ - stretchFrom_));
      }
      if (std::optional<std::string_view> m = scan_.next(from - stretchFrom_)) return m;
      from = stretchEnd_;
    }
    return std::nullopt;
  }

  XMLPattern pattern_;
  std::string_view text_;
  bool valid_;
  PatternScan scan_;
  size_t stretchFrom_{0}, stretchEnd_{0};
};

inline bool validText(std::string_view text) { return xmlFirstBadChar(text) == std::string_view::npos; }

}  // namespace xmlscan
