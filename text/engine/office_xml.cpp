#include "text/engine/office_xml.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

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

// The two patterns as a scan of bytes.
//   text run (on valid UTF-8 a match of the scan is a match of RE2): "<" [prefix ":"] "t", then
//     '>' or \s; the start tag ends at the first '>', the character data at the first '<'
//     ([^<]*), which must open "</" [prefix ":"] "t>". A start whose match fails is skipped and
//     the scan goes on at the next '<', as RE2 would.
//   paragraph: "<" [prefix ":"] "p", "si" or "is", then '>' or \s; the start tag ends at the
//     first '>', the paragraph with the first end tag of the same qualified name after it.
//     Comments, CDATA sections and processing instructions hold none. A start tag or a construct
//     that is not closed in s (never so in a well-formed part) ends the matches, so that no byte
//     is searched twice.
// Without `last`, more bytes may follow s: a paragraph start that they could still decide stops
// the scan, and undecided() tells where.
class PatternScan {
 public:
  PatternScan(XMLPattern pattern, std::string_view s, bool last = true) : pattern_(pattern), s_(s), last_(last) {}

  std::optional<std::string_view> next(size_t from) {
    for (size_t p = s_.find('<', from); p != std::string_view::npos; p = s_.find('<', p + 1)) {
      if (pattern_ == XMLPattern::TextRun) {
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
    static constexpr std::pair<std::string_view, std::string_view> skipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto& [open, close] : skipped) {
      if (s_.size() - p < open.size() && open.starts_with(s_.substr(p))) return last_ ? Found{} : stop(p);
      if (!holds(s_, p, open)) continue;
      const size_t end = s_.find(close, p + open.size());
      if (end == std::string_view::npos) return stop(p);
      return {Found::Skipped, end + close.size()};
    }
    const size_t nameEnd = paragraphNameEnd(p + 1);
    if (nameEnd == std::string_view::npos) return {};
    if (nameEnd == s_.size()) return last_ ? Found{} : stop(p);
    if (!startTagEnds(nameEnd)) return {};
    const size_t gt = gt_.at(nameEnd);
    if (gt == std::string_view::npos) return stop(p);
    close_.assign("</").append(s_.substr(p + 1, nameEnd - p - 1)).append(">");
    const size_t end = s_.find(close_, gt + 1);
    if (end == std::string_view::npos) return stop(p);
    return {Found::Paragraph, end + close_.size()};
  }

  // The end of a text-run match at p, std::string_view::npos when none starts there.
  size_t textRunEnd(size_t p) {
    size_t nameEnd = textNameEnd(p + 1);
    if (nameEnd == std::string_view::npos || !startTagEnds(nameEnd)) return std::string_view::npos;
    size_t gt = gt_.at(nameEnd);
    if (gt == std::string_view::npos) return noMore;
    size_t lt = lt_.at(gt + 1);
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
  std::string close_;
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

// True when the markup between two runs holds a tab or line-break element.
bool hasBreakElement(std::string_view gap) {
  static constexpr std::string_view names[] = {"w:tab", "w:br", "w:cr", "a:br"};
  for (size_t at = gap.find('<'); at != std::string_view::npos; at = gap.find('<', at + 1)) {
    for (std::string_view n : names) {
      size_t after = at + 1 + n.size();
      if (after >= gap.size() || !holds(gap, at + 1, n)) continue;
      char c = gap[after];
      if (c == '/' || c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
    }
  }
  return false;
}

// An equation's text run (Office Math): not text, so it stays as it is.
bool mathRun(std::string_view element) {
  return holds(element, 1, "m:t") && element.size() > 4 && (element[4] == '>' || reSpace(element[4]));
}

// Where a run's decoded text ends in the joined text, and whether a boundary comes before it.
struct RunText {
  size_t End : 63;
  size_t AfterBreak : 1;
};

// Converts the paragraphs of one part, one after another, reusing its buffers. The runs are
// found twice (to join their texts, then to rebuild), so that a paragraph keeps one number per
// run beside its joined text, and the output goes to the sink in pieces of bounded size.
class ParagraphConverter {
 public:
  ParagraphConverter(Direction direction, const SmartOptions& options, const XMLSink& sink, bool validUTF8)
      : direction_(direction), options_(options), sink_(sink), validUTF8_(validUTF8) {}

  void convert(std::string_view para) {
    if (!collectRuns(para)) {
      sink_(para);
      return;
    }
    if (runs_.size() == 1) {
      convertOneRun(para);
      return;
    }
    const SmartCompactChunks chunks = smartCompactChunks(joined_, direction_, options_);
    if (chunks.size() != positions_) {  // cannot happen for valid UTF-8; never misplace text
      sink_(para);
      return;
    }
    rebuild(para, chunks);
  }

  bool changed() const { return changed_; }

 private:
  static constexpr size_t pieceSize = 64 << 10;

  // Calls f(element, offset in para, afterBreak) for each text run in order, equations' runs left
  // out; a tab, a line break or an equation between two runs puts a boundary before the second.
  // Stops when f returns false, and returns false then.
  template <class F>
  bool forEachRun(std::string_view para, F&& f) {
    Matches found(XMLPattern::TextRun, para, validUTF8_);
    size_t pos = 0, prevEnd = std::string_view::npos;
    bool mathBetween = false;
    while (std::optional<std::string_view> m = found.next(pos)) {
      const size_t at = static_cast<size_t>(m->data() - para.data());
      pos = at + m->size();
      if (mathRun(*m)) {
        mathBetween = true;
        continue;
      }
      const bool afterBreak = prevEnd != std::string_view::npos &&
                              (mathBetween || hasBreakElement(para.substr(prevEnd, at - prevEnd)));
      if (!f(*m, at, afterBreak)) return false;
      prevEnd = pos;
      mathBetween = false;
    }
    return true;
  }

  // Joins the texts of the runs; false when the paragraph stays as it is (no runs, or one that
  // does not decode).
  bool collectRuns(std::string_view para) {
    runs_.clear();
    joined_.clear();
    positions_ = 0;
    const bool decoded = forEachRun(para, [&](std::string_view element, size_t at, bool afterBreak) {
      if (runs_.empty()) firstRun_ = para.substr(at, element.size());
      if (afterBreak) {
        joined_ += boundary;
        ++positions_;
      }
      const size_t textStart = joined_.size();
      if (!xmlElementTextTo(joined_, element)) return false;
      positions_ += smartPositionCount(std::string_view(joined_).substr(textStart));
      runs_.push_back({joined_.size(), afterBreak});
      return true;
    });
    return decoded && !runs_.empty();
  }

  // A paragraph of one run: all of the output is its share, so that no positions are needed, and
  // where the run's text needs no decoding, its bytes in the paragraph stand for it (a long
  // paragraph then costs its own bytes and the output, not a copy besides).
  void convertOneRun(std::string_view para) {
    const size_t open = firstRun_.find('>') + 1, close = firstRun_.rfind("</");
    const std::string_view raw = firstRun_.substr(open, close - open);
    std::string_view text = joined_;
    if (raw == text) {
      text = raw;
      if (joined_.capacity() > pieceSize) std::string().swap(joined_);
    }
    const std::string output = smartText(text, direction_, options_);
    if (output == text) {
      sink_(para);
      return;
    }
    changed_ = true;
    const size_t at = static_cast<size_t>(firstRun_.data() - para.data());
    put(para.substr(0, at + open));
    putEscaped(output);
    put(para.substr(at + close));
    flush();
  }

  // A run whose share of the output is its own text stays byte for byte as it was, with the
  // markup around it; any other gets its start tag, its share escaped and its end tag. Nothing of
  // the paragraph reaches the sink before its first changed run, so changed() holds for it.
  void rebuild(std::string_view para, const SmartCompactChunks& chunks) {
    SmartEntryCursor cursor(chunks);
    const std::string_view joined = joined_, output = chunks.Text;
    size_t copied = 0, textFrom = 0, k = 0;  // para[copied, ...) is not written yet
    forEachRun(para, [&](std::string_view element, size_t at, bool) {
      const RunText r = runs_[k++];
      if (r.AfterBreak) {
        cursor.skip(1);
        ++textFrom;
      }
      const std::string_view text = joined.substr(textFrom, r.End - textFrom);
      textFrom = r.End;
      const size_t shareFrom = cursor.offset();
      const std::string_view share = output.substr(shareFrom, cursor.skip(smartPositionCount(text)) - shareFrom);
      if (share == text) return true;
      changed_ = true;
      const size_t openEnd = at + element.find('>') + 1;
      put(para.substr(copied, openEnd - copied));
      putEscaped(share);
      copied = at + element.rfind("</");
      return true;
    });
    put(para.substr(copied));
    flush();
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

  // Escaped a piece at a time, cut between code points (the engine's output is valid UTF-8).
  void putEscaped(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      size_t n = std::min(pieceSize, text.size() - i);
      while (i + n < text.size() && n > 1 && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
      xmlEscapeTo(out_, text.substr(i, n));
      i += n;
      if (out_.size() >= pieceSize) flush();
    }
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
  bool changed_{false};
  std::vector<RunText> runs_;
  std::string_view firstRun_;
  size_t positions_{0};
  std::string joined_, out_;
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

void smartXMLTo(std::string_view part, Direction direction, const SmartOptions& options,
                const XMLSink& sink) {
  const bool valid = validText(part);
  ParagraphConverter converter(direction, options, sink, valid);
  Walk w;
  walkParagraphs(part, valid, true, w, converter, sink);
  if (!w.Any) converter.convert(part);
}

std::string smartXML(std::string_view part, Direction direction, const SmartOptions& options) {
  std::string out;
  out.reserve(part.size() + part.size() / 4);
  smartXMLTo(part, direction, options, [&](std::string_view piece) { out.append(piece); });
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
                               std::set<uint64_t> kept)
    : state_(new State{ParagraphConverter(direction, options, sink, true), sink, std::move(kept)}) {
  if (!state_->Kept.empty()) state_->W.Kept = &state_->Kept;
}

SmartXMLStream::~SmartXMLStream() = default;

void SmartXMLStream::add(std::string_view piece) {
  state_->Window.append(piece);
  state_->step(false);
}

void SmartXMLStream::finish() {
  state_->step(true);
  if (!state_->W.Any) state_->Converter.convert(state_->Window);
  state_->Window = std::string();
}

bool SmartXMLStream::changed() const { return state_->Converter.changed(); }
