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

// text as character data; quotes stay literal, as formulas usually hold them.
void escapeFormulaText(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t quote = std::min(text.find_first_of("'\"", at), text.size());
    xmlEscapeTo(out, text.substr(at, quote - at));
    if (quote < text.size()) out += text[quote];
    at = quote + 1;
  }
}

}  // namespace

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

void CellCursor::row(std::string_view startTag) {
  std::optional<std::string> n = xmlAttribute(startTag, "r");
  std::optional<uint64_t> r = n ? parseDecimal(*n) : std::nullopt;
  Row = r ? *r : Row + 1;
  Column = 0;
}

Cell CellCursor::cell(std::string_view startTag) {
  Cell c{Row, Column + 1};
  if (std::optional<std::string> r = xmlAttribute(startTag, "r")) parseCell(*r, c);
  Column = c.second;
  return c;
}

FormulaRenameStream::FormulaRenameStream(FormulaScope scope, XMLSink sink)
    : scope_(std::move(scope)), sink_(std::move(sink)) {}

void FormulaRenameStream::add(std::string_view piece) {
  buf_.append(piece);
  size_t pos = 0, sent = 0;
  XMLTag tag;
  for (;;) {
    const size_t at = pos;
    if (!nextXMLTag(buf_, pos, tag)) break;
    if (scope_.Part == FormulaPart::Sheet && !tag.End && tag.Local == "row") cursor_.row(tag.Text);
    if (scope_.Part == FormulaPart::Sheet && tag.Local == "c") {
      if (!tag.End) cell_ = cursor_.cell(tag.Text);
      inCell_ = !tag.End && !tag.Empty;
    }
    if (tag.End || tag.Empty || !formulaElement(scope_.Part, tag.Local)) continue;
    const size_t end = findXMLEndTag(buf_, pos, tag.Name);
    if (end == std::string_view::npos) {  // the rest of the formula is still to come
      pos = at;
      break;
    }
    size_t implicit = scope_.Part == FormulaPart::Table ? scope_.Table : std::string_view::npos;
    if (scope_.Part == FormulaPart::Sheet && inCell_ && tag.Local == "f") implicit = tableAt(cell_);
    if (std::optional<std::string> formula = renamed(std::string_view(buf_).substr(pos, end - pos), implicit)) {
      if (sink_) {
        sink_(std::string_view(buf_).substr(sent, pos - sent));
        sink_(*formula);
      }
      sent = end;
      changed_ = true;
    }
    pos = end;
  }
  if (sink_ && pos > sent) sink_(std::string_view(buf_).substr(sent, pos - sent));
  buf_.erase(0, pos);
}

void FormulaRenameStream::finish() {
  if (sink_ && !buf_.empty()) sink_(buf_);
  buf_.clear();
}

size_t FormulaRenameStream::tableAt(const Cell& cell) const {
  for (const FormulaScope::Range& r : scope_.Ranges) {
    if (cell.first >= r.First.first && cell.first <= r.Last.first && cell.second >= r.First.second &&
        cell.second <= r.Last.second) {
      return r.Table;
    }
  }
  return std::string_view::npos;
}

std::optional<std::string> FormulaRenameStream::renamed(std::string_view raw, size_t implicit) {
  if (raw.find('[') == std::string_view::npos && raw.find('&') == std::string_view::npos) return std::nullopt;
  const std::vector<StructuredRefTable>& tables = *scope_.Tables;
  std::string text;
  std::vector<size_t> from;
  if (!decodeFormula(raw, text, from)) {
    for (RenamedColumn& c : renamedColumnsIn(raw, tables)) Unsound.insert(std::move(c));
    return std::nullopt;
  }
  StructuredRefScan scan = scanStructuredRefs(text, tables, implicit);
  for (RenamedColumn& c : scan.Unsound) Unsound.insert(std::move(c));
  if (scan.Renames.empty()) return std::nullopt;
  std::string out;
  size_t copied = 0;
  for (StructuredRefRename& r : scan.Renames) {
    out.append(raw, copied, from[r.At] - copied);
    escapeFormulaText(out, r.Text);
    copied = from[r.At + r.Size];
    Named.insert(std::move(r.Column));
  }
  out.append(raw, copied);
  return out;
}

std::optional<std::string> renamedFormulas(std::string_view part, FormulaScope scope) {
  std::string out;
  FormulaRenameStream stream(std::move(scope), [&](std::string_view piece) { out.append(piece); });
  stream.add(part);
  stream.finish();
  if (!stream.changed()) return std::nullopt;
  return out;
}
