#include "text/engine/office_tables.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/xml_check.h"
#include "text/engine/xml_text.h"

namespace {

constexpr std::string_view sharedStringsPart = "xl/sharedStrings.xml";

using Cell = std::pair<uint64_t, uint64_t>;  // row, column; both from 1

// "B12" (a cell reference without "$"); false for anything else.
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

std::optional<uint64_t> parseNumber(std::string_view s) {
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

// The text a cell shows of a shared-string item or an inline string: its text elements joined,
// those of phonetic runs left out; nullopt when one cannot be read.
std::optional<std::string> cellText(std::string_view element) {
  std::string text;
  int phonetic = 0;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(element, pos, tag);) {
    if (tag.Local == "rPh" && !tag.Empty) phonetic += tag.End ? -1 : 1;
    if (tag.Local != "t" || tag.End || tag.Empty || phonetic > 0) continue;
    const size_t start = static_cast<size_t>(tag.Text.data() - element.data());
    const size_t end = findXMLEndTag(element, pos, tag.Name);
    if (end == std::string_view::npos) return std::nullopt;
    const size_t close = element.find('>', end);
    if (close == std::string_view::npos || !xmlElementTextTo(text, element.substr(start, close + 1 - start))) return std::nullopt;
    pos = close + 1;
  }
  return text;
}

// A cell of a header row whose text the conversion changes: a shared string (by index) or an
// inline string (its element).
struct HeaderValue {
  std::optional<uint64_t> Shared;
  std::string Inline;
};

// Reads a worksheet piece by piece up to its last wanted header row and keeps the wanted cells'
// values. Only the bytes from the construct being read on are kept.
class SheetScan {
 public:
  explicit SheetScan(std::set<Cell> wanted) : wanted_(std::move(wanted)) {
    for (const Cell& c : wanted_) lastRow_ = std::max(lastRow_, c.first);
  }

  // False once nothing more is wanted.
  bool add(std::string_view piece) {
    buf_.append(piece);
    size_t pos = 0;
    XMLTag tag;
    while (!done_) {
      const size_t at = pos;
      if (!nextXMLTag(buf_, pos, tag)) break;
      if (tag.Local == "sheetData" && tag.End) done_ = true;
      if (tag.End) continue;
      if (tag.Local == "row") {
        std::optional<std::string> n = xmlAttribute(tag.Text, "r");
        std::optional<uint64_t> row = n ? parseNumber(*n) : std::nullopt;
        row_ = row ? *row : row_ + 1;
        col_ = 0;
        if (row_ > lastRow_) done_ = true;
      } else if (tag.Local == "c") {
        Cell cell{row_, col_ + 1};
        if (std::optional<std::string> r = xmlAttribute(tag.Text, "r")) parseCell(*r, cell);
        if (!wanted_.contains(cell) || tag.Empty) {
          col_ = cell.second;
          continue;
        }
        const size_t end = findXMLEndTag(buf_, pos, tag.Name);
        if (end == std::string_view::npos) {  // the rest of the cell is still to come
          pos = at;
          break;
        }
        col_ = cell.second;
        keep(cell, xmlAttribute(tag.Text, "t").value_or(""), std::string_view(buf_).substr(pos, end - pos));
        pos = end;
      }
    }
    buf_.erase(0, pos);
    return !done_;
  }

  std::map<Cell, HeaderValue> Values;

 private:
  void keep(const Cell& cell, const std::string& type, std::string_view inner) {
    if (type == "s") {
      XMLTag tag;
      for (size_t pos = 0; nextXMLTag(inner, pos, tag);) {
        if (tag.Local != "v" || tag.End || tag.Empty) continue;
        const size_t end = inner.find('<', pos);
        if (std::optional<uint64_t> index = parseNumber(inner.substr(pos, end == std::string_view::npos ? 0 : end - pos))) {
          Values[cell].Shared = *index;
        }
        return;
      }
    } else if (type == "inlineStr") {
      for (std::string_view m : xmlMatches(XMLPattern::Paragraph, inner)) {
        if (m.starts_with("<is")) {
          Values[cell].Inline = std::string(m);
          return;
        }
      }
    }
  }

  std::set<Cell> wanted_;
  uint64_t lastRow_{0};
  uint64_t row_{0}, col_{0};
  bool done_{false};
  std::string buf_;
};

// Reads the shared strings piece by piece up to the last wanted item and keeps the wanted items.
class SharedStringsScan {
 public:
  explicit SharedStringsScan(std::set<uint64_t> wanted) : wanted_(std::move(wanted)) {}

  bool add(std::string_view piece) {
    buf_.append(piece);
    size_t pos = 0;
    XMLTag tag;
    while (!wanted_.empty() && count_ <= *wanted_.rbegin()) {
      const size_t at = pos;
      if (!nextXMLTag(buf_, pos, tag)) break;
      if (tag.Local != "si" || tag.End) continue;
      if (wanted_.contains(count_) && !tag.Empty) {
        const size_t end = findXMLEndTag(buf_, pos, tag.Name);
        const size_t close = end == std::string_view::npos ? std::string_view::npos : buf_.find('>', end);
        if (close == std::string_view::npos) {
          pos = at;
          break;
        }
        Items[count_] = buf_.substr(at, close + 1 - at);
        pos = close + 1;
      }
      ++count_;
    }
    buf_.erase(0, pos);
    return !wanted_.empty() && count_ <= *wanted_.rbegin();
  }

  std::map<uint64_t, std::string> Items;

 private:
  std::set<uint64_t> wanted_;
  uint64_t count_{0};
  std::string buf_;
};

struct Column {
  size_t At{0}, Size{0};  // the raw value of its name in the part
  std::optional<std::string> Name;
};

struct Table {
  std::string Part;
  std::string Sheet;
  std::string Content;
  Cell First;
  std::vector<Column> Columns;
};

// The table's header row and columns; false when it has none or cannot be read.
bool readTable(const PackageView& package, Table& t) {
  if (!package.read(t.Part, [&](std::string_view piece) {
        t.Content.append(piece);
        return true;
      })) {
    return false;
  }
  if (!checkXMLWellFormed(t.Content)) return false;
  bool header = false;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(t.Content, pos, tag);) {
    if (tag.End) continue;
    if (tag.Local == "table" && !header) {
      std::optional<std::string> ref = xmlAttribute(tag.Text, "ref");
      const std::string first = ref ? ref->substr(0, ref->find(':')) : "";
      if (xmlAttribute(tag.Text, "headerRowCount").value_or("1") == "0" || !parseCell(first, t.First)) return false;
      header = true;
    } else if (tag.Local == "tableColumn" && header) {
      Column c;
      if (auto span = xmlAttributeSpan(tag.Text, "name")) {
        c.At = static_cast<size_t>(tag.Text.data() - t.Content.data()) + span->first;
        c.Size = span->second;
        c.Name = xmlAttribute(tag.Text, "name");
      }
      t.Columns.push_back(std::move(c));
    }
  }
  return header && !t.Columns.empty();
}

// Every table part that a worksheet's relationships name, with its sheet.
Result<std::vector<Table>> findTables(const PackageView& package, const Checkpoint& checkpoint) {
  std::vector<Table> tables;
  std::set<std::string, std::less<>> seen;
  for (const std::string& sheet : package.names()) {
    if (!sheet.starts_with("xl/worksheets/") || !sheet.ends_with(".xml")) continue;
    const std::string relsPart = relationshipsPartOf(sheet);
    if (!package.has(relsPart)) continue;
    if (checkpoint) {
      if (auto s = checkpoint(); !s) return fail(s.error());
    }
    std::string rels;
    if (!package.read(relsPart, [&](std::string_view piece) {
          rels.append(piece);
          return true;
        })) {
      continue;
    }
    for (const PackageRelationship& r : parseRelationships(rels)) {
      if (r.External || !r.Type.ends_with("/table")) continue;
      std::string part = resolvePartTarget(sheet, r.Target);
      if (!part.starts_with("xl/tables/") || !part.ends_with(".xml") || !package.has(part) || seen.contains(part)) continue;
      seen.insert(part);
      tables.push_back(Table{std::move(part), sheet});
    }
  }
  return tables;
}

// The new content of the table part, or nullopt when no column name changes.
std::optional<std::string> renamed(const Table& t, const std::map<Cell, HeaderValue>& cells,
                                   const std::map<uint64_t, std::string>& shared, Direction direction,
                                   const SmartOptions& options) {
  std::string out;
  size_t copied = 0;
  for (size_t i = 0; i < t.Columns.size(); ++i) {
    const Column& c = t.Columns[i];
    auto cell = cells.find({t.First.first, t.First.second + i});
    if (!c.Name || cell == cells.end()) continue;
    std::string_view element = cell->second.Inline;
    if (cell->second.Shared) {
      auto item = shared.find(*cell->second.Shared);
      if (item == shared.end()) continue;
      element = item->second;
    }
    std::optional<std::string> before = cellText(element);
    if (!before || *before != *c.Name) continue;
    std::optional<std::string> after = cellText(smartXML(element, direction, options));
    if (!after || *after == *before) continue;
    out.append(t.Content, copied, c.At - copied);
    xmlEscapeTo(out, *after);
    copied = c.At + c.Size;
  }
  if (copied == 0) return std::nullopt;
  out.append(t.Content, copied);
  return out;
}

}  // namespace

Result<std::map<std::string, std::string, std::less<>>> convertedTableParts(const PackageView& package,
                                                                             Direction direction,
                                                                             const SmartOptions& options,
                                                                             const Checkpoint& checkpoint) {
  auto check = [&]() -> Status { return checkpoint ? checkpoint() : Status{}; };
  Result<std::vector<Table>> found = findTables(package, checkpoint);
  if (!found) return fail(found.error());
  std::vector<Table> tables;
  std::map<std::string, std::set<Cell>> wanted;  // by sheet
  for (Table& t : *found) {
    if (auto s = check(); !s) return fail(s.error());
    if (!readTable(package, t)) continue;
    for (size_t i = 0; i < t.Columns.size(); ++i) wanted[t.Sheet].insert({t.First.first, t.First.second + i});
    tables.push_back(std::move(t));
  }
  std::map<std::string, std::map<Cell, HeaderValue>> cells;
  std::set<uint64_t> strings;
  for (auto& [sheet, want] : wanted) {
    if (auto s = check(); !s) return fail(s.error());
    SheetScan scan(std::move(want));
    if (!package.read(sheet, [&](std::string_view piece) { return scan.add(piece); })) continue;
    for (const auto& [cell, value] : scan.Values) {
      if (value.Shared) strings.insert(*value.Shared);
    }
    cells[sheet] = std::move(scan.Values);
  }
  std::map<uint64_t, std::string> shared;
  if (!strings.empty()) {
    if (auto s = check(); !s) return fail(s.error());
    SharedStringsScan scan(std::move(strings));
    if (package.read(sharedStringsPart, [&](std::string_view piece) { return scan.add(piece); })) {
      shared = std::move(scan.Items);
    }
  }
  std::map<std::string, std::string, std::less<>> out;
  for (const Table& t : tables) {
    if (std::optional<std::string> content = renamed(t, cells[t.Sheet], shared, direction, options)) {
      out[t.Part] = std::move(*content);
    }
  }
  return out;
}
