/*
 * Rewrites the structured references in the formulas of spreadsheet XML parts as the part streams
 * through, sending unchanged bytes to a sink and spliced replacements in their place.
 * FormulaRenameStream reads tags, and in a sheet it follows rows and cells with CellCursor, so
 * that a cell's formula can get its table from TableRanges. Each formula's character data is
 * decoded, scanned with scanStructuredRefs, and mapped back to raw offsets to splice in the new
 * names. Columns that were renamed go to Named, and those that could not be followed go to
 * Unsound.
 */
#include "text/engine/office_formulas.h"

#include <algorithm>

#include "text/engine/office_rels.h"
#include "text/engine/xml_text.h"

namespace {

bool formulaElement(FormulaPart part, std::string_view local) {
  switch (part) {
    case FormulaPart::Sheet: return local == "f" || local == "formula" || local == "formula1" || local == "formula2";
    case FormulaPart::Table: return local == "calculatedColumnFormula" || local == "totalsRowFormula";
    case FormulaPart::Workbook: return local == "definedName";
  }
  return false;
}

// The character data raw as XML reads it, with the offset in raw that each byte comes from (and
// raw's size after the last); false at markup or a bad reference.
bool decodeFormula(std::string_view raw, std::string& text, std::vector<size_t>& from) {
  // from maps each decoded byte to the raw offset of the construct it came from: "a&amp;b" gives
  // text "a&b" and from {0,1,6,7}, the last entry being raw's size so that an end at text's size
  // still maps.
  for (size_t i = 0; i < raw.size();) {
    const size_t at = i;
    if (raw[i] == '<') return false;
    if (raw[i] == '&') {
      if (!xmlReadReference(raw, i, &text)) return false;
    } else if (raw[i] == '\r') {  // one line end, as XML reads it
      text += '\n';
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
    } else {
      text += raw[i++];
    }
    from.resize(text.size(), at);
  }
  from.push_back(raw.size());
  return true;
}

// Excel's own limit of a formula's length, in UTF-16 units.
constexpr size_t longestFormula = 8192;

// The length of the character data raw in UTF-16 units as XML reads it; npos at markup or a bad
// reference.
size_t decodedLength(std::string_view raw) {
  // A lead byte counts one unit and a four-byte lead (0xF0 and up) counts two for its surrogate
  // pair. Continuation bytes count none, and CR LF counts once.
  size_t units = 0;
  std::string ref;
  auto count = [&](std::string_view utf8) {
    for (unsigned char c : utf8) units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
  };
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] == '<') return std::string_view::npos;
    if (raw[i] == '&') {
      ref.clear();
      if (!xmlReadReference(raw, i, &ref)) return std::string_view::npos;
      count(ref);
    } else {
      count(raw.substr(i, 1));
      i += raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;  // one line end
    }
  }
  return units;
}

// text as character data; quotes stay literal, as formulas usually hold them.
void escapeFormulaText(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    // Quotes are appended outside xmlEscapeTo: "O'Neil" gives escaped "O", a bare "'", then
    // escaped "Neil".
    const size_t quote = std::min(text.find_first_of("'\"", at), text.size());
    xmlEscapeTo(out, text.substr(at, quote - at));
    if (quote < text.size()) out += text[quote];
    at = quote + 1;
  }
}

}  // namespace

// Letters then digits, both present, and a row above zero: "AB12" gives col 1*26+2=28 and row 12,
// stored as {12, 28}. The limits stop the sums long before they could overflow. out is written
// only on success.
bool parseCell(std::string_view s, Cell& out) {
  size_t i = 0;
  uint64_t col = 0, row = 0;
  for (; i < s.size() && s[i] >= 'A' && s[i] <= 'Z'; ++i) {
    col = col * 26 + static_cast<uint64_t>(s[i] - 'A' + 1);
    if (col > 1'000'000) return false;
  }
  const size_t digits = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    row = row * 10 + static_cast<uint64_t>(s[i] - '0');
    if (row > 100'000'000) return false;
  }
  if (i != s.size() || digits == 0 || digits == i || row == 0) return false;
  out = {row, col};
  return true;
}

// Without a colon the whole string is parsed twice, so "B3" gives first equal to last.
bool parseRange(std::string_view s, Cell& first, Cell& last) {
  const size_t colon = s.find(':');
  return parseCell(s.substr(0, colon), first) && parseCell(colon == std::string_view::npos ? s : s.substr(colon + 1), last);
}

// XML space is trimmed, and at most 15 digits keeps n far below uint64 overflow.
std::optional<uint64_t> parseDecimal(std::string_view s) {
  while (!s.empty() && xmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && xmlSpace(s.back())) s.remove_suffix(1);
  if (s.empty() || s.size() > 15) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// A row without a usable r is taken as the one after the previous row. Column goes back to 0 so
// that its first cell without r is column 1.
void CellCursor::row(std::string_view startTag) {
  std::optional<std::string> n = xmlAttribute(startTag, "r");
  std::optional<uint64_t> r = n ? parseDecimal(*n) : std::nullopt;
  Row = r ? *r : Row + 1;
  Column = 0;
}

// By default a cell is the next column of the current row, and an r that parses replaces that.
// Later cells count on from whichever column was taken.
Cell CellCursor::cell(std::string_view startTag) {
  Cell c{Row, Column + 1};
  if (std::optional<std::string> r = xmlAttribute(startTag, "r")) parseCell(*r, c);
  Column = c.second;
  return c;
}

// A segment tree over row boundaries, where rows_ holds each valid range's First and Last+1,
// sorted and unique, and leaf k covers rows [rows_[k], rows_[k+1]). Ranges on rows 2-5 and 4-9
// give {2,4,6,10}: three intervals, so leaves_ is 4.
TableRanges::TableRanges(const std::vector<FormulaScope::Range>& ranges) {
  std::vector<const FormulaScope::Range*> valid;
  for (const FormulaScope::Range& r : ranges) {
    if (r.First.first > r.Last.first || r.First.second > r.Last.second) continue;  // holds no cell
    valid.push_back(&r);
    rows_.push_back(r.First.first);
    rows_.push_back(r.Last.first + 1);
  }
  std::sort(rows_.begin(), rows_.end());
  rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
  // With no valid range there are fewer than two boundaries, and no tree is built.
  if (rows_.size() < 2) return;
  for (leaves_ = 1; leaves_ < rows_.size() - 1;) leaves_ *= 2;
  nodes_.resize(2 * leaves_);
  auto leaf = [&](uint64_t row) {
    return static_cast<size_t>(std::lower_bound(rows_.begin(), rows_.end(), row) - rows_.begin());
  };
  // Each range goes to the nodes that together cover its rows, no one inside another.
  auto forNodes = [&](const FormulaScope::Range& r, const auto& visit) {
    // The usual bottom-up cover of the half-open leaf interval [l,h). The nodes a range visits are
    // disjoint in rows.
    for (size_t l = leaf(r.First.first) + leaves_, h = leaf(r.Last.first + 1) + leaves_; l < h; l /= 2, h /= 2) {
      if (l & 1) visit(l++);
      if (h & 1) visit(--h);
    }
  };
  for (const FormulaScope::Range* r : valid) {
    forNodes(*r, [&](size_t node) { nodes_[node].push_back({r->First.second, r->Last.second, r->Table}); });
  }
  // Within one node, overlapping column spans mean two ranges share cells.
  for (std::vector<Span>& spans : nodes_) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.First < b.First; });
    for (size_t k = 1; k < spans.size(); ++k) overlap_ = overlap_ || spans[k].First <= spans[k - 1].Last;
  }
  // Two ranges share a row only where the node of one lies above that of the other.
  for (const FormulaScope::Range* r : valid) {
    forNodes(*r, [&](size_t node) {
      for (size_t up = node / 2; up > 0 && !overlap_; up /= 2) {
        const std::vector<Span>& spans = nodes_[up];
        auto after = std::upper_bound(spans.begin(), spans.end(), r->Last.second,
                                      [](uint64_t column, const Span& s) { return column < s.First; });
        overlap_ = after != spans.begin() && std::prev(after)->Last >= r->First.second;
      }
    });
  }
}

// Once any ranges overlap, every cell gives npos. Rows before the first boundary or from the last
// one onward lie in no range.
size_t TableRanges::at(const Cell& cell) const {
  if (overlap_ || leaves_ == 0) return std::string_view::npos;
  const auto above = std::upper_bound(rows_.begin(), rows_.end(), cell.first);
  if (above == rows_.begin() || above == rows_.end()) return std::string_view::npos;
  for (size_t node = static_cast<size_t>(above - rows_.begin()) - 1 + leaves_; node > 0; node /= 2) {
    const std::vector<Span>& spans = nodes_[node];
    auto after = std::upper_bound(spans.begin(), spans.end(), cell.second,
                                  [](uint64_t column, const Span& s) { return column < s.First; });
    // Spans in a node are sorted and disjoint, so only the last one starting at or before the
    // column can hold it.
    if (after != spans.begin() && std::prev(after)->Last >= cell.second) return std::prev(after)->Table;
  }
  return std::string_view::npos;
}

FormulaRenameStream::FormulaRenameStream(FormulaScope scope, XMLSink sink)
    : scope_(std::move(scope)), ranges_(scope_.Ranges), sink_(std::move(sink)) {}

// buf_ keeps what is not yet settled. sent marks what has gone to the sink, and pos is the end of
// the last tag read, or the start of a formula's content while formula_ waits for its end tag.
// endFrom_ lets that search resume where it stopped, so a long formula is not rescanned on every
// piece.
void FormulaRenameStream::add(std::string_view piece) {
  buf_.append(piece);
  size_t pos = 0, sent = 0;  // pos: past the last tag read, or a pending formula's start
  XMLTag tag;
  for (;;) {
    if (formula_.empty()) {
      if (!tags_.next(buf_, pos, tag)) break;
      if (scope_.Part == FormulaPart::Sheet && !tag.End && tag.Local == "row") cursor_.row(tag.Text);
      if (scope_.Part == FormulaPart::Sheet && tag.Local == "c") {
        if (!tag.End) cell_ = cursor_.cell(tag.Text);
        inCell_ = !tag.End && !tag.Empty;
      }
      if (tag.End || tag.Empty || !formulaElement(scope_.Part, tag.Local)) continue;
      formula_ = tag.Name;
      // Only an f inside a non-empty c looks up its table, a table part's formulas use
      // scope_.Table, and any other formula gets none.
      cellFormula_ = scope_.Part == FormulaPart::Sheet && inCell_ && tag.Local == "f";
      endFrom_ = pos;
    }
    const size_t end = findXMLEndTagOn(buf_, endFrom_, formula_);
    if (end == std::string_view::npos) break;  // the rest of the formula is still to come
    size_t implicit = scope_.Part == FormulaPart::Table ? scope_.Table : std::string_view::npos;
    if (cellFormula_) implicit = ranges_.at(cell_);
    formula_.clear();
    if (std::optional<std::string> formula = renamed(std::string_view(buf_).substr(pos, end - pos), implicit)) {
      if (sink_) {
        sink_(std::string_view(buf_).substr(sent, pos - sent));
        sink_(*formula);
      }
      // sent jumps past the old formula's bytes, so they never reach the sink.
      sent = end;
      changed_ = true;
    }
    pos = end;
  }
  if (sink_ && pos > sent) sink_(std::string_view(buf_).substr(sent, pos - sent));
  // Offsets kept in tags_ and endFrom_ are shifted with the erase so that they stay valid in the
  // shortened buffer.
  buf_.erase(0, pos);
  tags_.shift(pos);
  endFrom_ -= std::min(endFrom_, pos);
}

void FormulaRenameStream::finish() {
  // Whatever is left passes on unchanged, a formula with no end tag included.
  if (sink_ && !buf_.empty()) sink_(buf_);
  buf_.clear();
}

// Made when a formula first needs it, unless the scope brought one.
const StructuredRefIndex* FormulaRenameStream::index() {
  if (!scope_.Index) scope_.Index = std::make_shared<const StructuredRefIndex>(*scope_.Tables);
  return scope_.Index.get();
}

std::optional<std::string> FormulaRenameStream::renamed(std::string_view raw, size_t implicit) {
  // Without '[' or '&' there can be no structured reference, not even one written with references.
  if (raw.find('[') == std::string_view::npos && raw.find('&') == std::string_view::npos) return std::nullopt;
  const std::vector<StructuredRefTable>& tables = *scope_.Tables;
  // The decoded length never exceeds the raw byte count, so the cheap size test comes first. A
  // formula over the limit marks every renamed column of every table as unsound, and allUnsound_
  // makes that happen once.
  if (raw.size() > longestFormula && decodedLength(raw) > longestFormula) {
    if (!allUnsound_) {
      for (size_t t = 0; t < tables.size(); ++t) {
        for (const auto& [key, to] : tables[t].Renamed) Unsound.emplace(t, key);
      }
    }
    allUnsound_ = true;
    return std::nullopt;
  }
  std::string text;
  std::vector<size_t> from;
  if (!decodeFormula(raw, text, from)) {
    for (RenamedColumn& c : renamedColumnsIn(raw, tables, index())) Unsound.insert(std::move(c));
    return std::nullopt;
  }
  StructuredRefScan scan = scanStructuredRefs(text, tables, implicit, index());
  for (RenamedColumn& c : scan.Unsound) Unsound.insert(std::move(c));
  if (scan.Renames.empty()) return std::nullopt;
  std::string out;
  size_t copied = 0;
  // Raw is copied up to from[r.At], the escaped new text goes in, and copying resumes at from[r.At
  // + r.Size], which skips the old reference's raw bytes, references included.
  for (StructuredRefRename& r : scan.Renames) {
    out.append(raw, copied, from[r.At] - copied);
    escapeFormulaText(out, r.Text);
    copied = from[r.At + r.Size];
    Named.insert(std::move(r.Column));
  }
  out.append(raw, copied);
  return out;
}

// nullopt when nothing was renamed, so the caller can keep the part as it was.
std::optional<std::string> renamedFormulas(std::string_view part, FormulaScope scope) {
  std::string out;
  FormulaRenameStream stream(std::move(scope), [&](std::string_view piece) { out.append(piece); });
  stream.add(part);
  stream.finish();
  if (!stream.changed()) return std::nullopt;
  return out;
}
