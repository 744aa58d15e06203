#include "text/engine/office_xml.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "text/engine/sml_escape.h"
#include "text/engine/xml_reader.h"
#include "text/engine/xml_text.h"

const RE2& xmlTextPattern() {
  static const RE2 re(R"((?s)<(?:[A-Za-z0-9_]+:)?t(?:\s[^>]*)?>[^<]*</(?:[A-Za-z0-9_]+:)?t>)");
  return re;
}

namespace {

// RE2's \s.
bool reSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool prefixChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// True when s holds lit at p.
bool holds(std::string_view s, size_t p, std::string_view lit) {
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

ParagraphTag paragraphTagAt(std::string_view s, size_t lt, std::string_view name) {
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
// that the bytes of s cannot yet tell (more may follow); s.size() when there is none. Every
// byte before it is copied as it is, whatever comes after.
size_t firstTextRunStart(std::string_view s) {
  const size_t n = s.size();
  for (size_t p = s.find('<'); p != std::string_view::npos; p = s.find('<', p + 1)) {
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

bool validText(std::string_view text) { return xmlFirstBadChar(text) == std::string_view::npos; }

// Marks a word boundary in the joined text of a paragraph; its own entry is dropped.
constexpr char boundary = '\n';

// Whether the tag at s[lt] is an element that Word or DrawingML draws as a character of its own
// between runs: a tab, a line break, a non-breaking hyphen, a positional tab, a symbol. A soft
// hyphen shows nothing inside a word and is not one.
bool breakElementAt(std::string_view s, size_t lt) {
  static constexpr std::string_view names[] = {"w:tab", "w:br", "w:cr", "a:br", "w:noBreakHyphen", "w:ptab", "w:sym"};
  for (std::string_view n : names) {
    const size_t after = lt + 1 + n.size();
    if (after >= s.size() || !holds(s, lt + 1, n)) continue;
    const char c = s[after];
    if (c == '/' || c == '>' || xmlSpace(c)) return true;
  }
  return false;
}

// An equation's text run (Office Math): not text, so it stays as it is.
bool mathRun(std::string_view element) {
  return holds(element, 1, "m:t") && element.size() > 4 && (element[4] == '>' || reSpace(element[4]));
}

// The qualified name of the paragraph element that para starts with.
std::string_view paragraphName(std::string_view para) {
  size_t end = 1;
  while (end < para.size() && para[end] != '>' && para[end] != '/' && !reSpace(para[end])) ++end;
  return para.substr(1, end - 1);
}

// The character an escape stands for in the joined text: a control character, a space or an
// underscore as itself (none of them is converted, and each is a boundary or not as it is); any
// other as an underscore, a word character that no rule converts, so that an escaped letter
// never joins a letter beside it into one of the engine's pairs.
char escapeStandIn(char16_t unit) { return unit < 0x20 || unit == 0x7F || unit == ' ' ? static_cast<char>(unit) : '_'; }

// One text element of a paragraph being converted.
struct Run {
  size_t At{0}, Size{0};     // the element in the paragraph
  uint32_t Owner{0};         // its paragraph: 0 the outer one, then the held ones by their starts
  bool AfterBreak{false};    // a boundary comes before it in its paragraph's joined text
  bool Changed{false};
  size_t End{0};             // where its text ends in its paragraph's joined text
  size_t ShareFrom{0}, ShareEnd{0};  // its new character data, escaped, in the converter's shares
};

// A SpreadsheetML escape in the joined text: where its stand-in is, and its bytes as written.
struct Escape {
  size_t At{0};
  char Raw[7]{};
};

// Converts the paragraphs of one part, one after another, reusing its buffers. A paragraph may
// hold paragraphs of its own name (Word's text boxes): each one's own runs are joined and
// converted as one text, its held paragraphs' runs left to them, and the element is written once
// with every changed run's share in place, in pieces of bounded size.
class ParagraphConverter {
 public:
  ParagraphConverter(Direction direction, const SmartOptions& options, const XMLSink& sink, bool validUTF8,
                     XMLForm form)
      : direction_(direction), options_(options), sink_(sink), validUTF8_(validUTF8), form_(form) {}

  // Without `paragraph`, para is a whole part without paragraphs: one paragraph of all its runs.
  void convert(std::string_view para, bool paragraph = true) {
    findRuns(para, paragraph);
    if (runs_.empty()) {
      sink_(para);
      return;
    }
    if (runs_.size() == 1 && convertOneRun(para)) return;
    groupByOwner();
    shares_.clear();
    bool any = false;
    for (uint32_t j = 0; j < owners_; ++j) {
      const auto from = order_.begin() + ownerStart_[j], to = order_.begin() + ownerStart_[j + 1];
      if (from != to) any = convertOwner(para, from, to) || any;
    }
    if (!any) {
      sink_(para);
      return;
    }
    changed_ = true;
    write(para);
  }

  bool changed() const { return changed_; }

 private:
  static constexpr size_t pieceSize = 64 << 10;

  struct Open {
    uint32_t Owner;
    bool HasRun{false};  // a run of it came already
    bool Break{false};   // a boundary since its last run
  };

  // The text runs of para in order, equations' runs left out, each with the paragraph it belongs
  // to; a tab, a line break (breakElementAt), an equation or a held paragraph between two runs
  // of one paragraph puts a boundary before the second. One pass over para: a paragraph nested
  // however deep costs its bytes once.
  void findRuns(std::string_view para, bool paragraph) {
    runs_.clear();
    open_.assign(1, Open{0});
    owners_ = 1;
    const std::string_view name = paragraph ? paragraphName(para) : std::string_view();
    Matches found(XMLPattern::TextRun, para, validUTF8_);
    auto offsetOf = [&](std::string_view m) { return static_cast<size_t>(m.data() - para.data()); };
    std::optional<std::string_view> run = found.next(0);
    for (size_t lt = para.find('<', paragraph ? 1 : 0); lt != std::string_view::npos; lt = para.find('<', lt + 1)) {
      while (run && offsetOf(*run) < lt) run = found.next(offsetOf(*run) + run->size());  // inside a comment
      if (run && offsetOf(*run) == lt) {
        Open& top = open_.back();
        if (mathRun(*run)) {
          top.Break = true;
        } else {
          runs_.push_back({lt, run->size(), top.Owner, top.HasRun && top.Break});
          top.HasRun = true;
          top.Break = false;
        }
        lt += run->size() - 1;
        run = found.next(lt + 1);
        continue;
      }
      const size_t skip = xmlConstructEnd(para, lt);
      if (skip == std::string_view::npos) return;
      if (skip) {
        lt = skip - 1;
        continue;
      }
      const ParagraphTag tag = name.empty() ? ParagraphTag{} : paragraphTagAt(para, lt, name);
      if (tag.What == ParagraphTag::Start) {
        open_.push_back(Open{owners_++});
      } else if (tag.What == ParagraphTag::End) {
        if (open_.size() == 1) return;  // the outer paragraph's own end
        open_.pop_back();
        open_.back().Break = true;
      } else if (breakElementAt(para, lt)) {
        open_.back().Break = true;
      }
    }
  }

  // order_ lists the runs by paragraph, each paragraph's in order: those of paragraph j are
  // order_[ownerStart_[j], ownerStart_[j + 1]).
  void groupByOwner() {
    ownerStart_.assign(owners_ + 1, 0);
    for (const Run& r : runs_) ++ownerStart_[r.Owner + 1];
    for (uint32_t j = 0; j < owners_; ++j) ownerStart_[j + 1] += ownerStart_[j];
    order_.resize(runs_.size());
    std::vector<size_t>& next = ownerNext_;
    next.assign(ownerStart_.begin(), ownerStart_.end() - 1);
    for (size_t k = 0; k < runs_.size(); ++k) order_[next[runs_[k].Owner]++] = k;
  }

  // Appends the decoded text of element to joined_; in SpreadsheetML each escape in it becomes
  // its stand-in and is listed in escapes_. False when it does not decode.
  bool decodeRun(std::string_view element) {
    const size_t from = joined_.size();
    if (!xmlElementTextTo(joined_, element)) return false;
    if (form_ != XMLForm::SpreadsheetML || joined_.find("_x", from) == std::string::npos) return true;
    size_t w = from;
    for (size_t i = from; i < joined_.size();) {
      if (smlEscapeAt(joined_, i)) {
        Escape e{w};
        joined_.copy(e.Raw, 7, i);
        escapes_.push_back(e);
        joined_[w++] = escapeStandIn(smlEscapeUnit(joined_, i));
        i += 7;
      } else {
        joined_[w++] = joined_[i++];
      }
    }
    joined_.resize(w);
    return true;
  }

  // Converts the runs [from, to) of order_, one paragraph's, as one text; false when none of
  // them changes (or one does not decode: then the paragraph stays as it is).
  bool convertOwner(std::string_view para, std::vector<size_t>::const_iterator from,
                    std::vector<size_t>::const_iterator to) {
    joined_.clear();
    escapes_.clear();
    size_t positions = 0;
    for (auto k = from; k != to; ++k) {
      Run& r = runs_[*k];
      if (r.AfterBreak) {
        joined_ += boundary;
        ++positions;
      }
      const size_t textStart = joined_.size();
      if (!decodeRun(para.substr(r.At, r.Size))) return false;
      positions += smartPositionCount(std::string_view(joined_).substr(textStart));
      r.End = joined_.size();
    }
    const SmartCompactChunks chunks = smartCompactChunks(joined_, direction_, options_);
    if (chunks.size() != positions) return false;  // cannot happen for valid UTF-8; never misplace text
    SmartEntryCursor cursor(chunks);
    const std::string_view joined = joined_, output = chunks.Text;
    size_t textFrom = 0, e = 0;
    bool any = false;
    for (auto k = from; k != to; ++k) {
      Run& r = runs_[*k];
      if (r.AfterBreak) {
        cursor.skip(1);
        ++textFrom;
      }
      r.ShareFrom = shares_.size();
      bool same = true;
      // The text between escapes converted, each escape written back as it was.
      for (size_t at = textFrom; at < r.End;) {
        const size_t stop = e < escapes_.size() && escapes_[e].At < r.End ? escapes_[e].At : r.End;
        const std::string_view text = joined.substr(at, stop - at);
        const size_t shareFrom = cursor.offset();
        const std::string_view share =
            output.substr(shareFrom, cursor.skip(smartPositionCount(text)) - shareFrom);
        same = same && share == text;
        xmlEscapeTo(shares_, share);
        at = stop;
        if (at < r.End) {
          const size_t standIn = cursor.offset();
          const std::string_view standInShare = output.substr(standIn, cursor.skip(1) - standIn);
          same = same && standInShare == joined.substr(at, 1);
          shares_.append(escapes_[e++].Raw, 7);
          ++at;
        }
      }
      textFrom = r.End;
      if (same) {
        shares_.resize(r.ShareFrom);
      } else {
        r.Changed = any = true;
        r.ShareEnd = shares_.size();
      }
    }
    return any;
  }

  // A paragraph of one run (and no held paragraph, no escape): all of the output is its share,
  // so that no positions are needed, and where the run's text needs no decoding, its bytes in the
  // paragraph stand for it (a long paragraph then costs its own bytes and the output, not a copy
  // besides). False when the general way must take it.
  bool convertOneRun(std::string_view para) {
    const std::string_view run = para.substr(runs_[0].At, runs_[0].Size);
    joined_.clear();
    if (!xmlElementTextTo(joined_, run)) {
      sink_(para);
      return true;
    }
    if (form_ == XMLForm::SpreadsheetML && joined_.find("_x") != std::string::npos) return false;
    const size_t open = run.find('>') + 1, close = run.rfind("</");
    const std::string_view raw = run.substr(open, close - open);
    std::string_view text = joined_;
    if (raw == text) {
      text = raw;
      if (joined_.capacity() > pieceSize) std::string().swap(joined_);
    }
    const std::string output = smartText(text, direction_, options_);
    if (output == text) {
      sink_(para);
      return true;
    }
    changed_ = true;
    put(para.substr(0, runs_[0].At + open));
    putEscaped(output);
    put(para.substr(runs_[0].At + close));
    flush();
    return true;
  }

  // A changed run gets its start tag, its share and its end tag; every other byte of the
  // paragraph stays as it was.
  void write(std::string_view para) {
    size_t copied = 0;  // para[copied, ...) is not written yet
    for (const Run& r : runs_) {
      if (!r.Changed) continue;
      const std::string_view element = para.substr(r.At, r.Size);
      const size_t openEnd = r.At + element.find('>') + 1;
      put(para.substr(copied, openEnd - copied));
      putText(std::string_view(shares_).substr(r.ShareFrom, r.ShareEnd - r.ShareFrom));
      copied = r.At + element.rfind("</");
    }
    put(para.substr(copied));
    flush();
    if (shares_.capacity() > 4 * pieceSize) std::string().swap(shares_);
  }

  void put(std::string_view bytes) {
    if (bytes.size() >= pieceSize) {
      flush();
      sink_(bytes);
      return;
    }
    out_.append(bytes);
    if (out_.size() >= pieceSize) flush();
  }

  // Valid UTF-8 a piece at a time, cut between code points.
  template <class F>
  static void inPieces(std::string_view text, F&& f) {
    for (size_t i = 0; i < text.size();) {
      size_t n = std::min(pieceSize, text.size() - i);
      while (i + n < text.size() && n > 1 && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
      f(text.substr(i, n));
      i += n;
    }
  }

  void putText(std::string_view text) {
    inPieces(text, [&](std::string_view piece) { put(piece); });
  }

  // The engine's output is valid UTF-8.
  void putEscaped(std::string_view text) {
    inPieces(text, [&](std::string_view piece) {
      xmlEscapeTo(out_, piece);
      if (out_.size() >= pieceSize) flush();
    });
  }

  void flush() {
    if (out_.empty()) return;
    sink_(out_);
    out_.clear();
  }

  Direction direction_;
  const SmartOptions& options_;
  const XMLSink& sink_;
  bool validUTF8_;
  XMLForm form_;
  bool changed_{false};
  std::vector<Run> runs_;
  std::vector<Open> open_;
  uint32_t owners_{0};
  std::vector<size_t> order_, ownerStart_, ownerNext_;
  std::vector<Escape> escapes_;
  std::string joined_, shares_, out_;
};

// Where the conversion of a part stands, in the text it is working on.
struct Walk {
  bool Any{false};      // a paragraph was found
  size_t Written{0};    // text[0, Written) went to the sink (before the first paragraph: nothing)
  size_t ScanFrom{0};   // no paragraph starts in [Written, ScanFrom)
  uint64_t Count{0};    // paragraphs passed
  const std::set<uint64_t>* Kept{nullptr};  // the paragraphs, by number, that stay as they are
};

// Converts the paragraphs of text from w.ScanFrom on and writes the markup between them. Without
// `last` (valid text only), a paragraph that more bytes could still decide stops the walk.
void walkParagraphs(std::string_view text, bool validUTF8, bool last, Walk& w, ParagraphConverter& converter,
                    const XMLSink& sink) {
  Matches paragraphs(XMLPattern::Paragraph, text, validUTF8, last);
  while (std::optional<std::string_view> m = paragraphs.next(w.ScanFrom)) {
    size_t start = static_cast<size_t>(m->data() - text.data());
    if (start > w.Written) sink(text.substr(w.Written, start - w.Written));
    if (w.Kept && w.Kept->contains(w.Count)) {
      sink(*m);
    } else {
      converter.convert(*m);
    }
    ++w.Count;
    w.Written = w.ScanFrom = start + m->size();
    w.Any = true;
  }
  w.ScanFrom = paragraphs.undecided() == std::string_view::npos ? text.size() : paragraphs.undecided();
  if (w.Any && w.ScanFrom > w.Written) {
    sink(text.substr(w.Written, w.ScanFrom - w.Written));
    w.Written = w.ScanFrom;
  }
}

}  // namespace

std::vector<std::string_view> xmlMatches(XMLPattern pattern, std::string_view text) {
  std::vector<std::string_view> out;
  Matches found(pattern, text, validText(text));
  size_t pos = 0;
  while (std::optional<std::string_view> m = found.next(pos)) {
    out.push_back(*m);
    pos = static_cast<size_t>(m->data() - text.data()) + m->size();
  }
  return out;
}

bool xmlParagraphName(std::string_view name) {
  const size_t colon = name.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  if (colon != std::string_view::npos && (prefix.empty() || !std::all_of(prefix.begin(), prefix.end(), prefixChar))) {
    return false;
  }
  return local == "p" || local == "si" || local == "is";
}

XMLForm xmlFormOf(std::string_view partName) {
  return partName == "xl/sharedStrings.xml" || partName.starts_with("xl/worksheets/") ? XMLForm::SpreadsheetML
                                                                                      : XMLForm::Office;
}

void smartXMLTo(std::string_view part, Direction direction, const SmartOptions& options,
                const XMLSink& sink, XMLForm form) {
  const bool valid = validText(part);
  ParagraphConverter converter(direction, options, sink, valid, form);
  Walk w;
  walkParagraphs(part, valid, true, w, converter, sink);
  if (!w.Any) converter.convert(part, false);
}

std::string smartXML(std::string_view part, Direction direction, const SmartOptions& options, XMLForm form) {
  std::string out;
  out.reserve(part.size() + part.size() / 4);
  smartXMLTo(part, direction, options, [&](std::string_view piece) { out.append(piece); }, form);
  return out;
}

// The window holds the bytes from the first not written; the walk starts again from the paragraph
// it stopped at once as many bytes again have come, so that a long one is not read over and over.
// Before the first paragraph, the bytes before the first text element go out as they are: the
// part converted whole copies them, and so does a part of paragraphs (a sheet of numbers keeps
// no copy of itself).
struct SmartXMLStream::State {
  ParagraphConverter Converter;
  const XMLSink& Sink;
  std::set<uint64_t> Kept;
  std::string Window;
  Walk W;
  size_t RetryAt{0};

  void step(bool last) {
    if (!last && Window.size() < RetryAt) return;
    walkParagraphs(Window, true, last, W, Converter, Sink);
    Window.erase(0, W.Written);
    W.ScanFrom -= W.Written;
    W.Written = 0;
    if (!W.Any) {
      const size_t plain = firstTextRunStart(std::string_view(Window).substr(0, W.ScanFrom));
      if (plain > 0) {
        Sink(std::string_view(Window).substr(0, plain));
        Window.erase(0, plain);
        W.ScanFrom -= plain;
      }
    }
    RetryAt = 2 * Window.size() - W.ScanFrom;
  }
};

SmartXMLStream::SmartXMLStream(Direction direction, const SmartOptions& options, const XMLSink& sink,
                               std::set<uint64_t> kept, XMLForm form)
    : state_(new State{ParagraphConverter(direction, options, sink, true, form), sink, std::move(kept)}) {
  if (!state_->Kept.empty()) state_->W.Kept = &state_->Kept;
}

SmartXMLStream::~SmartXMLStream() = default;

void SmartXMLStream::add(std::string_view piece) {
  state_->Window.append(piece);
  state_->step(false);
}

void SmartXMLStream::finish() {
  state_->step(true);
  if (!state_->W.Any) state_->Converter.convert(state_->Window, false);
  state_->Window = std::string();
}

bool SmartXMLStream::changed() const { return state_->Converter.changed(); }
