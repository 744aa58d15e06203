#include "text/engine/office_xml.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "text/engine/office_xml_scan.h"
#include "text/engine/sml_escape.h"
#include "text/engine/xml_reader.h"
#include "text/engine/xml_text.h"

namespace {

// Marks a word boundary in the joined text of a paragraph; its own entry is dropped.
constexpr char boundary = '\n';

// Whether the tag at s[lt] is an element that Word or DrawingML draws as a character of its own
// between runs: a tab, a line break, a non-breaking hyphen, a positional tab, a symbol. A soft
// hyphen shows nothing inside a word and is not one.
bool breakElementAt(std::string_view s, size_t lt) {
  static constexpr std::string_view names[] = {"w:tab", "w:br", "w:cr", "a:br", "w:noBreakHyphen", "w:ptab", "w:sym"};
  for (std::string_view n : names) {
    const size_t after = lt + 1 + n.size();
    if (after >= s.size() || s[lt + 1] != n[0] || !xmlscan::holds(s, lt + 1, n)) continue;
    const char c = s[after];
    if (c == '/' || c == '>' || xmlSpace(c)) return true;
  }
  return false;
}

// An equation's text run (Office Math): not text, so it stays as it is.
bool mathRun(std::string_view element) {
  return xmlscan::holds(element, 1, "m:t") && element.size() > 4 && (element[4] == '>' || xmlscan::reSpace(element[4]));
}

// The qualified name of the paragraph element that para starts with.
std::string_view paragraphName(std::string_view para) {
  size_t end = 1;
  while (end < para.size() && para[end] != '>' && para[end] != '/' && !xmlscan::reSpace(para[end])) ++end;
  return para.substr(1, end - 1);
}

// The character an escape stands for in the joined text: a control character, a space or an
// underscore as itself (none of them is converted, and each is a boundary or not as it is); any
// other as an underscore, a word character that no rule converts, so that an escaped letter
// never joins a letter beside it into one of the engine's pairs.
char escapeStandIn(char16_t unit) { return unit < 0x20 || unit == 0x7F || unit == ' ' ? static_cast<char>(unit) : '_'; }

// One text element of a paragraph being converted, in 16 bytes: a paragraph of runs of one
// letter each holds a run every few bytes. Offsets and paragraph numbers fit, as a paragraph of
// maxParagraph bytes or more is copied as it is.
struct Run {
  uint32_t At{0}, Size{0};       // the element in the paragraph
  uint32_t End{0};               // where its text ends in its paragraph's joined text
  uint32_t Owner : 30 {0};       // its paragraph: 0 the outer one, then the held ones by their starts
  uint32_t AfterBreak : 1 {0};   // a boundary comes before it in its paragraph's joined text
  uint32_t Changed : 1 {0};
};

// Larger than any part a package may hold.
constexpr size_t maxParagraph = size_t{1} << 30;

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
    if (para.size() >= maxParagraph) {
      sink_(para);
      return;
    }
    findRuns(para, paragraph);
    if (runs_.empty()) {
      sink_(para);
      return;
    }
    if (runs_.size() == 1 && convertOneRun(para)) return;
    // A paragraph that holds none goes out as its runs are converted, each share once.
    if (owners_ == 1) {
      copied_ = 0;
      if (!convertOwner(para, runs_.size(), nullptr, true)) {
        sink_(para);
        return;
      }
      put(para.substr(copied_));
      flush();
      return;
    }
    groupByOwner();
    shares_.clear();
    spans_.resize(runs_.size());
    bool any = false;
    for (uint32_t j = 0; j < owners_; ++j) {
      const size_t* first = order_.data() + ownerStart_[j];
      const size_t count = ownerStart_[j + 1] - ownerStart_[j];
      if (count) any = convertOwner(para, count, first, false) || any;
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
    xmlscan::Matches found(XMLPattern::TextRun, para, validUTF8_);
    auto offsetOf = [&](std::string_view m) { return static_cast<size_t>(m.data() - para.data()); };
    std::optional<std::string_view> run = found.next(0);
    for (size_t lt = para.find('<', paragraph ? 1 : 0); lt != std::string_view::npos; lt = para.find('<', lt + 1)) {
      while (run && offsetOf(*run) < lt) run = found.next(offsetOf(*run) + run->size());  // inside a comment
      if (run && offsetOf(*run) == lt) {
        Open& top = open_.back();
        if (mathRun(*run)) {
          top.Break = true;
        } else {
          runs_.push_back({static_cast<uint32_t>(lt), static_cast<uint32_t>(run->size()), 0, top.Owner,
                           top.HasRun && top.Break});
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
      const xmlscan::ParagraphTag tag =
          name.empty() ? xmlscan::ParagraphTag{} : xmlscan::paragraphTagAt(para, lt, name);
      if (tag.What == xmlscan::ParagraphTag::Start) {
        open_.push_back(Open{owners_++});
      } else if (tag.What == xmlscan::ParagraphTag::End) {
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

  // Calls f(share, text, raw) for each piece of run r in turn: the converted text between two
  // escapes and that text (raw empty), or an escape's stand-in's entry, the stand-in and the
  // escape's own bytes.
  // Moves cursor past the run's entries and e past its escapes.
  template <class F>
  void forEachShare(const Run& r, size_t textFrom, SmartEntryCursor& cursor, std::string_view output, size_t& e,
                    F&& f) const {
    const std::string_view joined = joined_;
    for (size_t at = textFrom; at < r.End;) {
      const size_t stop = e < escapes_.size() && escapes_[e].At < r.End ? escapes_[e].At : r.End;
      const size_t shareFrom = cursor.offset();
      f(output.substr(shareFrom, cursor.skip(smartPositionCount(joined.substr(at, stop - at))) - shareFrom),
        joined.substr(at, stop - at), std::string_view());
      at = stop;
      if (at < r.End) {
        const size_t standIn = cursor.offset();
        f(output.substr(standIn, cursor.skip(1) - standIn), joined.substr(at, 1),
          std::string_view(escapes_[e++].Raw, 7));
        ++at;
      }
    }
  }

  // Converts count runs, one paragraph's, as one text: those of order_ from first, or all of
  // runs_ without it. Directly, each changed run goes out at once (para[0, copied_) written
  // before it); else its share is kept in shares_ for write(). False when none of them changes
  // (or one does not decode: then the paragraph stays as it is).
  bool convertOwner(std::string_view para, size_t count, const size_t* first, bool directly) {
    auto runAt = [&](size_t k) -> Run& { return runs_[first ? first[k] : k]; };
    joined_.clear();
    escapes_.clear();
    size_t positions = 0;
    for (size_t k = 0; k < count; ++k) {
      Run& r = runAt(k);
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
    const std::string_view output = chunks.Text;
    size_t textFrom = 0, e = 0;
    bool any = false;
    for (size_t k = 0; k < count; ++k) {
      Run& r = runAt(k);
      if (r.AfterBreak) {
        cursor.skip(1);
        ++textFrom;
      }
      // First whether the run keeps its text, then (from the same entries) what it becomes.
      SmartEntryCursor again = cursor;
      const size_t escapesFrom = e;
      bool same = true;
      forEachShare(r, textFrom, cursor, output, e, [&](std::string_view share, std::string_view text, std::string_view) {
        same = same && share == text;
      });
      if (!same) {
        r.Changed = any = true;
        size_t escapeAgain = escapesFrom;
        if (directly) {
          changed_ = true;
          const std::string_view element = para.substr(r.At, r.Size);
          put(para.substr(copied_, r.At + element.find('>') + 1 - copied_));
          forEachShare(r, textFrom, again, output, escapeAgain,
                       [&](std::string_view share, std::string_view, std::string_view raw) {
                         if (raw.empty()) {
                           putEscaped(share);
                         } else {
                           put(raw);
                         }
                       });
          copied_ = r.At + element.rfind("</");
        } else {
          spans_[&r - runs_.data()].first = shares_.size();
          forEachShare(r, textFrom, again, output, escapeAgain,
                       [&](std::string_view share, std::string_view, std::string_view raw) {
                         if (raw.empty()) {
                           xmlEscapeTo(shares_, share);
                         } else {
                           shares_.append(raw);
                         }
                       });
          spans_[&r - runs_.data()].second = shares_.size();
        }
      }
      textFrom = r.End;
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
      const auto [from, to] = spans_[&r - runs_.data()];
      putText(std::string_view(shares_).substr(from, to - from));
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
  std::vector<std::pair<size_t, size_t>> spans_;  // each run's share in shares_, for write()
  std::vector<Open> open_;
  uint32_t owners_{0};
  std::vector<size_t> order_, ownerStart_, ownerNext_;
  size_t copied_{0};  // a paragraph that goes out directly: para[0, copied_) is written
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
  xmlscan::Matches paragraphs(XMLPattern::Paragraph, text, validUTF8, last);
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

XMLForm xmlFormOf(std::string_view partName) {
  return partName == "xl/sharedStrings.xml" || partName.starts_with("xl/worksheets/") ? XMLForm::SpreadsheetML
                                                                                      : XMLForm::Office;
}

void smartXMLTo(std::string_view part, Direction direction, const SmartOptions& options,
                const XMLSink& sink, XMLForm form) {
  const bool valid = xmlscan::validText(part);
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
      const size_t plain = xmlscan::firstTextRunStart(std::string_view(Window).substr(0, W.ScanFrom));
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
