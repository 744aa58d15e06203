#include "text/engine/office_tables.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "text/engine/office_pivots.h"
#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/sml_escape.h"
#include "text/engine/xml_check.h"
#include "text/engine/xml_text.h"

namespace {

constexpr std::string_view sharedStringsPart = "xl/sharedStrings.xml";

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
    const size_t end = findXMLElementEnd(element, pos, tag.Name);
    if (end == std::string_view::npos || !xmlElementTextTo(text, element.substr(start, end - start))) return std::nullopt;
    pos = end;
  }
  return text;
}

// A cell of a header row whose text the conversion changes: a shared string (by index) or an
// inline string (its element, and its number among the sheet's paragraphs).
struct HeaderValue {
  std::optional<uint64_t> Shared;
  std::string Inline;
  std::optional<uint64_t> Paragraph;
};

// Counts the paragraphs of a part as its conversion finds them, from the part's tags in order: a
// paragraph's start tag, then nothing until the end tag of its name.
class ParagraphCount {
 public:
  // The number of the paragraph that the tag starts; nullopt when it starts none.
  std::optional<uint64_t> add(const XMLTag& tag) {
    if (!open_.empty()) {
      if (tag.End && tag.Text.size() == open_.size() + 3 && tag.Name == open_) open_.clear();
      return std::nullopt;
    }
    if (tag.End || !xmlParagraphName(tag.Name)) return std::nullopt;
    const char after = tag.Text[tag.Name.size() + 1];
    if (after != '>' && !xmlSpace(after)) return std::nullopt;
    open_ = tag.Name;
    return count_++;
  }
  // The element of the paragraph that add() gave last was passed whole.
  void closed() { open_.clear(); }
  // n paragraphs were passed whole; false when they lie inside another one.
  bool passed(size_t n) {
    count_ += open_.empty() ? n : 0;
    return open_.empty();
  }
  uint64_t count() const { return count_; }

 private:
  std::string open_;
  uint64_t count_{0};
};

// The bytes of a part from the construct being read on. They are read again only once twice as
// many have come, or at the end of the part, so that a long construct is not read over and over.
class PartWindow {
 public:
  // Whether the bytes are to be read now.
  bool add(std::string_view piece) {
    bytes_.append(piece);
    return bytes_.size() >= readAt_;
  }
  std::string_view bytes() const { return bytes_; }
  // Everything before pos was read.
  void read(size_t pos) {
    bytes_.erase(0, pos);
    readAt_ = 2 * bytes_.size();
  }

 private:
  std::string bytes_;
  size_t readAt_{0};
};

// Reads a worksheet piece by piece up to its last wanted header row and keeps the wanted cells'
// values; finish() after the last piece.
class SheetScan {
 public:
  explicit SheetScan(std::set<Cell> wanted) : wanted_(std::move(wanted)) {
    for (const Cell& c : wanted_) lastRow_ = std::max(lastRow_, c.first);
  }

  // False once nothing more is wanted.
  bool add(std::string_view piece) {
    if (window_.add(piece)) scan();
    return !done_;
  }
  void finish() {
    if (!done_) scan();
  }

  std::map<Cell, HeaderValue> Values;

 private:
  void scan() {
    const std::string_view buf = window_.bytes();
    size_t pos = 0;
    XMLTag tag;
    while (!done_) {
      const size_t at = pos;
      if (!nextXMLTag(buf, pos, tag)) break;
      if (tag.Local == "sheetData" && tag.End) done_ = true;
      if (tag.Local == "c" && !tag.End) {
        const CellCursor before = cursor_;
        const Cell cell = cursor_.cell(tag.Text);
        if (wanted_.contains(cell) && !tag.Empty) {
          const size_t end = findXMLEndTag(buf, pos, tag.Name);
          if (end == std::string_view::npos) {  // the rest of the cell is still to come
            cursor_ = before;
            pos = at;
            break;
          }
          keep(cell, xmlAttribute(tag.Text, "t").value_or(""), buf.substr(pos, end - pos));
          pos = end;
          continue;
        }
      }
      paragraphs_.add(tag);
      if (tag.End) continue;
      if (tag.Local == "row") {
        cursor_.row(tag.Text);
        if (cursor_.Row > lastRow_) done_ = true;
      }
    }
    window_.read(pos);
  }

  void keep(const Cell& cell, const std::string& type, std::string_view inner) {
    const std::vector<std::string_view> found = xmlMatches(XMLPattern::Paragraph, inner);
    const uint64_t first = paragraphs_.count();
    const bool counted = paragraphs_.passed(found.size());
    if (type == "s") {
      XMLTag tag;
      for (size_t pos = 0; nextXMLTag(inner, pos, tag);) {
        if (tag.Local != "v" || tag.End || tag.Empty) continue;
        const size_t end = inner.find('<', pos);
        if (std::optional<uint64_t> index = parseDecimal(inner.substr(pos, end == std::string_view::npos ? 0 : end - pos))) {
          Values[cell].Shared = *index;
        }
        return;
      }
    } else if (type == "inlineStr") {
      for (size_t k = 0; k < found.size(); ++k) {
        XMLTag start;
        size_t at = 0;
        if (nextXMLTag(found[k], at, start) && start.Local == "is") {
          HeaderValue& v = Values[cell];
          v.Inline = std::string(found[k]);
          if (counted) v.Paragraph = first + k;
          return;
        }
      }
    }
  }

  std::set<Cell> wanted_;
  uint64_t lastRow_{0};
  CellCursor cursor_;
  ParagraphCount paragraphs_;
  bool done_{false};
  PartWindow window_;
};

struct SharedItem {
  std::string Element;
  std::optional<uint64_t> Paragraph;  // its number among the part's paragraphs
};

// Reads the shared strings piece by piece up to the last wanted item and keeps the wanted items;
// finish() after the last piece.
class SharedStringsScan {
 public:
  explicit SharedStringsScan(std::set<uint64_t> wanted) : wanted_(std::move(wanted)) {}

  bool add(std::string_view piece) {
    if (window_.add(piece)) scan();
    return more();
  }
  void finish() {
    if (more()) scan();
  }

  std::map<uint64_t, SharedItem> Items;

 private:
  bool more() const { return !wanted_.empty() && count_ <= *wanted_.rbegin(); }

  void scan() {
    const std::string_view buf = window_.bytes();
    size_t pos = 0;
    XMLTag tag;
    while (more()) {
      const size_t at = pos;
      if (!nextXMLTag(buf, pos, tag)) break;
      const bool item = tag.Local == "si" && !tag.End;
      if (item && wanted_.contains(count_) && !tag.Empty) {
        const size_t end = findXMLElementEnd(buf, pos, tag.Name);
        if (end == std::string_view::npos) {
          pos = at;
          break;
        }
        Items[count_] = {std::string(buf.substr(at, end - at)), paragraphs_.add(tag)};
        if (Items[count_].Paragraph) paragraphs_.closed();
        pos = end;
      } else {
        paragraphs_.add(tag);
      }
      if (item) ++count_;
    }
    window_.read(pos);
  }

  std::set<uint64_t> wanted_;
  uint64_t count_{0};
  ParagraphCount paragraphs_;
  PartWindow window_;
};

struct Column {
  size_t At{0}, Size{0};  // the raw value of its name in the part
  std::optional<std::string> Name;
  std::optional<std::string> New;  // the name it takes, when it follows its header cell
  std::string Header;              // then the header cell's converted text
  // Where the header cell's text lies, when New is set: a shared string, or a paragraph of the sheet.
  std::optional<uint64_t> Shared, Paragraph;
};

struct Table {
  std::string Part;
  std::string Sheet;
  std::string Content;
  std::string Name;  // as formulas name it (its display name), case-folded
  bool Ranged{false}, Header{false};
  Cell First, Last;
  std::vector<Column> Columns;
};

// The table's name, range, header row and columns; false when it cannot be read.
bool readTable(const PackageView& package, Table& t) {
  std::optional<std::string> content = package.readAll(t.Part);
  if (!content || !checkXMLWellFormed(*content)) return false;
  t.Content = std::move(*content);
  bool table = false;
  XMLTag tag;
  for (size_t pos = 0; nextXMLTag(t.Content, pos, tag);) {
    if (tag.End) continue;
    if (tag.Local == "table" && !table) {
      table = true;
      t.Name = foldName(xmlAttribute(tag.Text, "displayName").value_or(xmlAttribute(tag.Text, "name").value_or("")));
      const std::string ref = xmlAttribute(tag.Text, "ref").value_or("");
      const size_t colon = ref.find(':');
      t.Ranged = parseCell(ref.substr(0, colon), t.First) &&
                 parseCell(colon == std::string::npos ? ref : ref.substr(colon + 1), t.Last);
      t.Header = t.Ranged && xmlAttribute(tag.Text, "headerRowCount").value_or("1") != "0";
    } else if (tag.Local == "tableColumn" && table) {
      Column c;
      if (auto span = xmlAttributeSpan(tag.Text, "name")) {
        c.At = static_cast<size_t>(tag.Text.data() - t.Content.data()) + span->first;
        c.Size = span->second;
        c.Name = xmlAttribute(tag.Text, "name");
      }
      t.Columns.push_back(std::move(c));
    }
  }
  return table;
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
    const std::optional<std::string> rels = package.readAll(relsPart);
    if (!rels) continue;
    for (const PackageRelationship& r : parseRelationships(*rels)) {
      if (r.External || !r.Type.ends_with("/table")) continue;
      std::string part = resolvePartTarget(sheet, r.Target);
      if (!part.starts_with("xl/tables/") || !part.ends_with(".xml") || !package.has(part) || seen.contains(part)) continue;
      seen.insert(part);
      tables.push_back(Table{std::move(part), sheet});
    }
  }
  return tables;
}

// A header cell's text before and after the conversion, each worked out once per shared string
// and once per inline string, however many tables start on it.
struct HeaderText {
  std::optional<std::string> Before;
  std::optional<std::optional<std::string>> After;
};
struct HeaderTexts {
  std::map<uint64_t, HeaderText> Shared;
  std::map<std::pair<std::string, Cell>, HeaderText> Inline;  // by sheet and cell
};

template <typename Key>
std::pair<HeaderText*, bool> headerTextIn(std::map<Key, HeaderText>& texts, Key key) {
  auto [at, fresh] = texts.try_emplace(std::move(key));
  return {&at->second, fresh};
}

// The header cell's text before and after the conversion, each worked out once per cell, when
// the cell stands for name and converts to other text; nullptr otherwise.
const HeaderText* convertingHeader(const std::string& sheet, const std::pair<const Cell, HeaderValue>& cell,
                                   std::string_view name, const std::map<uint64_t, SharedItem>& shared,
                                   HeaderTexts& texts, Direction direction, const SmartOptions& options) {
  std::string_view element = cell.second.Inline;
  HeaderText* text = nullptr;
  bool fresh = false;
  if (cell.second.Shared) {
    auto item = shared.find(*cell.second.Shared);
    if (item == shared.end()) return nullptr;
    element = item->second.Element;
    std::tie(text, fresh) = headerTextIn(texts.Shared, *cell.second.Shared);
  } else {
    std::tie(text, fresh) = headerTextIn(texts.Inline, std::make_pair(sheet, cell.first));
  }
  if (fresh) text->Before = cellText(element);
  if (!text->Before || !sameSpreadsheetText(*text->Before, name)) return nullptr;
  if (!text->After) text->After = cellText(smartXML(element, direction, options, XMLForm::SpreadsheetML));
  if (!*text->After || **text->After == *text->Before) return nullptr;
  return text;
}

// The names that the table's columns take from their converted header cells.
Status followHeaders(Table& t, const std::map<Cell, HeaderValue>& cells, const std::map<uint64_t, SharedItem>& shared,
                     HeaderTexts& texts, Direction direction, const SmartOptions& options,
                     const Checkpoint& checkpoint) {
  for (size_t i = 0; i < t.Columns.size() && t.Header; ++i) {
    if (checkpoint) {
      if (auto s = checkpoint(); !s) return s;
    }
    Column& c = t.Columns[i];
    auto cell = cells.find({t.First.first, t.First.second + i});
    if (!c.Name || cell == cells.end()) continue;
    const HeaderText* text = convertingHeader(t.Sheet, *cell, *c.Name, shared, texts, direction, options);
    if (!text) continue;
    const std::string& after = **text->After;
    c.New = *c.Name == *text->Before ? after : convertedSpreadsheetText(*c.Name, direction, options);
    c.Header = after;
    c.Shared = cell->second.Shared;
    c.Paragraph = cell->second.Paragraph;
  }
  return {};
}

// Holds back the renames that would break a table, beside those already held: a column keeps its
// name where another column of its table would have the same (compared as Excel does, without
// regard to case), and where its header is a shared string that the header of a column held
// back also shows, since that string then stays as it was for every cell.
void holdBreakingRenames(const std::vector<Table>& tables, std::set<RenamedColumn>& held) {
  struct At {
    size_t Table, Column;
  };
  auto key = [&](At a) { return RenamedColumn{a.Table, foldName(*tables[a.Table].Columns[a.Column].Name)}; };
  auto renamed = [&](At a) { return tables[a.Table].Columns[a.Column].New && !held.contains(key(a)); };
  std::vector<std::map<std::string, std::vector<size_t>>> byName(tables.size());  // by the name it ends with
  std::map<uint64_t, std::vector<At>> byString;
  std::vector<At> work;  // held, their consequences still to follow
  for (size_t k = 0; k < tables.size(); ++k) {
    for (size_t i = 0; i < tables[k].Columns.size(); ++i) {
      const Column& c = tables[k].Columns[i];
      if (!c.Name) continue;
      byName[k][foldName(renamed({k, i}) ? *c.New : *c.Name)].push_back(i);
      if (c.New && c.Shared) byString[*c.Shared].push_back({k, i});
      if (c.New && !renamed({k, i})) work.push_back({k, i});
    }
  }
  auto hold = [&](At a) {
    if (!renamed(a)) return;
    held.insert(key(a));
    work.push_back(a);
  };
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const auto& [name, columns] : byName[k]) {
      for (size_t i : columns) {
        if (columns.size() > 1) hold({k, i});
      }
    }
  }
  std::set<uint64_t> kept;
  while (!work.empty()) {
    const At a = work.back();
    work.pop_back();
    const Column& c = tables[a.Table].Columns[a.Column];
    if (c.Shared && kept.insert(*c.Shared).second) {
      for (At other : byString[*c.Shared]) hold(other);
    }
    std::vector<size_t>& same = byName[a.Table][foldName(*c.Name)];  // it has its old name again
    same.push_back(a.Column);
    for (size_t i : same) hold({a.Table, i});
  }
}

// The header cells that keep their text, by part: those of the columns with a rename held back.
std::map<std::string, std::set<uint64_t>, std::less<>> keptHeaders(const std::vector<Table>& tables,
                                                                  const std::map<uint64_t, SharedItem>& shared,
                                                                  const std::set<RenamedColumn>& held) {
  std::map<std::string, std::set<uint64_t>, std::less<>> out;
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const Column& c : tables[k].Columns) {
      if (!c.New || !held.contains({k, foldName(*c.Name)})) continue;
      if (c.Shared) {
        if (auto item = shared.find(*c.Shared); item != shared.end() && item->second.Paragraph) {
          out[std::string(sharedStringsPart)].insert(*item->second.Paragraph);
        }
      } else if (c.Paragraph) {
        out[tables[k].Sheet].insert(*c.Paragraph);
      }
    }
  }
  return out;
}

// The tables as formulas name them, with their index made once for every part's scope.
struct RefTables {
  std::shared_ptr<const std::vector<StructuredRefTable>> Tables;
  std::shared_ptr<const StructuredRefIndex> Index;

  FormulaScope scope(FormulaPart part, size_t table = std::string_view::npos) const {
    return {Tables, part, table, {}, Index};
  }
};

// A column's name with its escapes resolved, case-folded: a formula may name it so.
std::string plainKey(const Column& c) { return foldName(smlUnescape(*c.Name)); }

// The tables with the renames that are not held back. A column whose name holds an escape is
// also found by the characters its name stands for, and then renamed so.
RefTables refTables(const std::vector<Table>& tables, const std::set<RenamedColumn>& held) {
  auto out = std::make_shared<std::vector<StructuredRefTable>>();
  for (size_t k = 0; k < tables.size(); ++k) {
    StructuredRefTable& r = out->emplace_back(StructuredRefTable{tables[k].Name, {}});
    for (bool plain : {false, true}) {  // a name as written first: it wins over one that stands for it
      for (const Column& c : tables[k].Columns) {
        if (!c.New || held.contains({k, foldName(*c.Name)})) continue;
        if (!plain) {
          r.Renamed.emplace(foldName(*c.Name), *c.New);
        } else if (std::string key = plainKey(c); key != foldName(*c.Name)) {
          r.Renamed.emplace(std::move(key), smlUnescape(*c.New));
        }
      }
    }
  }
  auto index = std::make_shared<const StructuredRefIndex>(*out);
  return {std::move(out), std::move(index)};
}

bool anyRename(const std::vector<StructuredRefTable>& tables) {
  for (const StructuredRefTable& t : tables) {
    if (!t.Renamed.empty()) return true;
  }
  return false;
}

FormulaScope sheetScope(const RefTables& refs, const std::vector<Table>& tables, std::string_view sheet) {
  FormulaScope scope = refs.scope(FormulaPart::Sheet);
  for (size_t k = 0; k < tables.size(); ++k) {
    if (tables[k].Ranged && tables[k].Sheet == sheet) scope.Ranges.push_back({tables[k].First, tables[k].Last, k});
  }
  return scope;
}

// The table part with the names of its columns that follow their headers (but those held back)
// and its formulas' references to renamed columns; nullopt when nothing changes.
std::optional<std::string> renamed(const Table& t, size_t index, const RefTables& refs) {
  std::string out;
  size_t copied = 0;
  const StructuredRefTable& mine = (*refs.Tables)[index];
  for (const Column& c : t.Columns) {
    if (!c.New || !mine.Renamed.contains(foldName(*c.Name))) continue;
    out.append(t.Content, copied, c.At - copied);
    xmlEscapeTo(out, *c.New);
    copied = c.At + c.Size;
  }
  out.append(t.Content, copied);
  std::optional<std::string> formulas = renamedFormulas(out, refs.scope(FormulaPart::Table, index));
  if (formulas) return formulas;
  if (copied == 0) return std::nullopt;
  return out;
}

// What the formulas of the package name: the renamed columns of each part whose formulas a rename
// follows, and those that no rename can follow.
struct FormulaLook {
  std::map<std::string, std::set<RenamedColumn>, std::less<>> Named;
  std::set<RenamedColumn> Unsound;

  void take(const std::string& part, FormulaRenameStream& stream, bool followed) {
    stream.finish();
    Unsound.insert(stream.Unsound.begin(), stream.Unsound.end());
    (followed ? Named[part] : Unsound).insert(stream.Named.begin(), stream.Named.end());
  }
  // Whether part names a column whose rename goes ahead.
  bool changes(std::string_view part, const std::vector<StructuredRefTable>& refs) const {
    auto named = Named.find(part);
    if (named == Named.end()) return false;
    for (const auto& [table, key] : named->second) {
      if (refs[table].Renamed.contains(key)) return true;
    }
    return false;
  }
};

std::string readWhole(const PackageView& package, std::string_view part) {
  std::optional<std::string> content = package.readAll(part);
  if (!content || !checkXMLWellFormed(*content)) return {};
  return std::move(*content);
}

// A header that a field of a pivot cache names and that converts: a table's column, or a header
// cell of a range.
struct PivotHeader {
  size_t Cache{0}, Field{0};
  std::string New;  // the field's new name
  bool Agrees{true};  // the new name stands for the header's converted text
  std::optional<size_t> Table;
  std::string Column;  // the column's old name, case-folded
  std::string Sheet;
  std::optional<uint64_t> Shared, Paragraph;
};

// The fields of the caches whose headers convert, with the names they take.
std::vector<PivotHeader> pivotHeaders(const std::vector<PivotCache>& caches, const std::vector<Table>& tables,
                                      std::map<std::string, std::map<Cell, HeaderValue>>& cells,
                                      const std::map<uint64_t, SharedItem>& shared, HeaderTexts& texts,
                                      Direction direction, const SmartOptions& options) {
  std::map<std::string, size_t> tableByName;
  for (size_t k = 0; k < tables.size(); ++k) tableByName.try_emplace(tables[k].Name, k);
  std::map<size_t, std::map<std::string, size_t>> columnsByText;  // by table, made when a cache reads it
  std::vector<PivotHeader> out;
  for (size_t p = 0; p < caches.size(); ++p) {
    const PivotCache& cache = caches[p];
    auto table = cache.Table.empty() ? tableByName.end() : tableByName.find(cache.Table);
    if (table == tableByName.end() && cache.Sheet.empty()) continue;
    for (size_t i = 0; i < cache.Fields.size(); ++i) {
      const PivotField& f = cache.Fields[i];
      if (!f.Name || f.Calculated) continue;
      PivotHeader h{p, i};
      std::string after;
      if (table != tableByName.end()) {
        const size_t k = table->second;
        auto [byText, fresh] = columnsByText.try_emplace(k);
        for (size_t c = 0; fresh && c < tables[k].Columns.size(); ++c) {
          if (tables[k].Columns[c].New) byText->second.try_emplace(smlUnescape(*tables[k].Columns[c].Name), c);
        }
        auto column = byText->second.find(smlUnescape(*f.Name));
        if (column == byText->second.end()) continue;
        const Column& c = tables[k].Columns[column->second];
        h.Table = k;
        h.Column = foldName(*c.Name);
        after = c.Header;
      } else {
        if (i > cache.Last.second - cache.First.second) break;
        const std::map<Cell, HeaderValue>& sheet = cells[cache.Sheet];
        auto cell = sheet.find({cache.First.first, cache.First.second + i});
        if (cell == sheet.end()) continue;
        const HeaderText* text = convertingHeader(cache.Sheet, *cell, *f.Name, shared, texts, direction, options);
        if (!text) continue;
        after = **text->After;
        h.Sheet = cache.Sheet;
        h.Shared = cell->second.Shared;
        h.Paragraph = cell->second.Paragraph;
      }
      h.New = convertedSpreadsheetText(*f.Name, direction, options);
      h.Agrees = sameSpreadsheetText(h.New, after);
      out.push_back(std::move(h));
    }
  }
  return out;
}

// Holds back what the caches cannot follow: a field whose new name would not stand for its
// header's text, and every header of a cache whose calculated fields' formulas cannot be read.
// A table's column is held as a table's rename; a range's header cell keeps its text (in kept,
// and for a shared string, in strings, so that the columns whose headers show it are held too).
void holdPivotHeaders(const std::vector<PivotHeader>& headers, const std::vector<PivotCache>& caches,
                      const std::vector<Table>& tables, std::set<RenamedColumn>& held,
                      std::set<uint64_t>& strings, std::map<std::string, std::set<uint64_t>, std::less<>>& kept) {
  for (const PivotHeader& h : headers) {
    if (h.Agrees && caches[h.Cache].FormulasReadable) continue;
    if (h.Table) {
      held.insert({*h.Table, h.Column});
    } else if (h.Shared) {
      strings.insert(*h.Shared);
    } else if (h.Paragraph) {
      kept[h.Sheet].insert(*h.Paragraph);
    }
  }
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const Column& c : tables[k].Columns) {
      if (c.New && c.Shared && strings.contains(*c.Shared)) held.insert({k, foldName(*c.Name)});
    }
  }
}

bool keptIn(const std::map<std::string, std::set<uint64_t>, std::less<>>& kept, std::string_view part, std::optional<uint64_t> paragraph) {
  auto in = kept.find(part);
  return paragraph && in != kept.end() && in->second.contains(*paragraph);
}

// The caches that change, with the fields whose headers convert (but those held back) renamed.
Status convertedCaches(const std::vector<PivotCache>& caches, const std::vector<PivotHeader>& headers,
                       const std::set<RenamedColumn>& held, const std::map<uint64_t, SharedItem>& shared,
                       const KeptTexts& kept, Direction direction, const SmartOptions& options, const Checkpoint& checkpoint, TableRenames& out) {
  std::vector<std::map<size_t, std::string>> renames(caches.size());
  for (const PivotHeader& h : headers) {
    bool follows = h.Table && !held.contains({*h.Table, h.Column});
    if (!h.Table && h.Shared) {
      auto item = shared.find(*h.Shared);
      follows = item != shared.end() && !keptIn(out.Kept, sharedStringsPart, item->second.Paragraph);
    } else if (!h.Table) {
      follows = !keptIn(out.Kept, h.Sheet, h.Paragraph);
    }
    if (follows) renames[h.Cache][h.Field] = h.New;
  }
  for (size_t p = 0; p < caches.size(); ++p) {
    if (checkpoint) {
      if (auto s = checkpoint(); !s) return s;
    }
    if (std::optional<std::string> content = convertedPivotCache(caches[p], renames[p], kept, direction, options)) {
      out.Parts[caches[p].Part] = std::move(*content);
    }
  }
  return {};
}

}  // namespace

Result<TableRenames> convertedTableParts(const PackageView& package, std::string_view workbook,
                                         Direction direction, const SmartOptions& options,
                                         const Checkpoint& checkpoint) {
  auto check = [&]() -> Status { return checkpoint ? checkpoint() : Status{}; };
  Result<std::vector<Table>> found = findTables(package, checkpoint);
  if (!found) return fail(found.error());
  std::vector<Table> tables;
  std::map<std::string, std::set<Cell>> wanted;  // by sheet
  for (Table& t : *found) {
    if (auto s = check(); !s) return fail(s.error());
    if (!readTable(package, t)) continue;
    for (size_t i = 0; i < t.Columns.size() && t.Header; ++i) {
      wanted[t.Sheet].insert({t.First.first, t.First.second + i});
    }
    tables.push_back(std::move(t));
  }
  Result<std::vector<PivotCache>> caches = readPivotCaches(package, workbook, checkpoint);
  if (!caches) return fail(caches.error());
  for (const PivotCache& p : *caches) {
    if (p.Sheet.empty() || !p.Table.empty()) continue;
    const uint64_t columns = std::min<uint64_t>(p.Last.second - p.First.second + 1, p.Fields.size());
    for (uint64_t i = 0; i < columns; ++i) wanted[p.Sheet].insert({p.First.first, p.First.second + i});
  }
  std::map<std::string, std::map<Cell, HeaderValue>> cells;
  std::set<uint64_t> strings;
  for (auto& [sheet, want] : wanted) {
    if (auto s = check(); !s) return fail(s.error());
    SheetScan scan(std::move(want));
    if (!package.read(sheet, [&](std::string_view piece) { return scan.add(piece); })) continue;
    scan.finish();
    for (const auto& [cell, value] : scan.Values) {
      if (value.Shared) strings.insert(*value.Shared);
    }
    cells[sheet] = std::move(scan.Values);
  }
  std::map<uint64_t, SharedItem> shared;
  if (!strings.empty()) {
    if (auto s = check(); !s) return fail(s.error());
    SharedStringsScan scan(std::move(strings));
    if (package.read(sharedStringsPart, [&](std::string_view piece) { return scan.add(piece); })) {
      scan.finish();
      shared = std::move(scan.Items);
    }
  }
  HeaderTexts texts;
  for (Table& t : tables) {
    if (auto s = followHeaders(t, cells[t.Sheet], shared, texts, direction, options, checkpoint); !s) {
      return fail(s.error());
    }
  }
  std::set<RenamedColumn> held;
  for (size_t k = 0; k < tables.size(); ++k) {  // a name whose escapes would not stand for its header
    for (const Column& c : tables[k].Columns) {
      if (c.New && !sameSpreadsheetText(*c.New, c.Header)) held.insert({k, foldName(*c.Name)});
    }
  }
  holdBreakingRenames(tables, held);
  auto candidates = refTables(tables, held);
  TableRenames out;
  const std::vector<PivotHeader> pivots = pivotHeaders(*caches, tables, cells, shared, texts, direction, options);
  std::set<uint64_t> pivotStrings;
  std::map<std::string, std::set<uint64_t>, std::less<>> pivotKept;
  holdPivotHeaders(pivots, *caches, tables, held, pivotStrings, pivotKept);
  // What the rest of the conversion gives besides the table parts: the kept header cells, the
  // pivot caches and the pivot tables' captions.
  auto finish = [&]() -> Status {
    holdBreakingRenames(tables, held);
    out.Kept = keptHeaders(tables, shared, held);
    for (uint64_t index : pivotStrings) {
      if (auto item = shared.find(index); item != shared.end() && item->second.Paragraph) {
        out.Kept[std::string(sharedStringsPart)].insert(*item->second.Paragraph);
      }
    }
    for (auto& [part, paragraphs] : pivotKept) out.Kept[part].insert(paragraphs.begin(), paragraphs.end());
    KeptTexts keptTexts;
    if (auto kept = out.Kept.find(sharedStringsPart); kept != out.Kept.end()) {
      for (const auto& [index, item] : shared) {
        if (!item.Paragraph || !kept->second.contains(*item.Paragraph)) continue;
        if (std::optional<std::string> text = cellText(item.Element)) keptTexts.insert(std::move(*text));
      }
    }
    if (auto s = convertedCaches(*caches, pivots, held, shared, keptTexts, direction, options, checkpoint, out); !s) {
      return s;
    }
    auto records = convertedPivotRecords(package, *caches, keptTexts, direction, options, checkpoint);
    if (!records) return fail(records.error());
    out.Parts.merge(*records);
    auto captions = convertedPivotTables(package, direction, options, checkpoint);
    if (!captions) return fail(captions.error());
    out.Parts.merge(*captions);
    return {};
  };
  if (!anyRename(*candidates.Tables)) {
    if (auto s = finish(); !s) return fail(s.error());
    return out;
  }

  // Every formula that may name a renamed column, read once before anything is renamed.
  FormulaLook look;
  for (size_t k = 0; k < tables.size(); ++k) {
    FormulaRenameStream stream(candidates.scope(FormulaPart::Table, k), nullptr);
    stream.add(tables[k].Content);
    look.take(tables[k].Part, stream, true);
  }
  if (auto s = check(); !s) return fail(s.error());
  const std::string book = readWhole(package, workbook);
  {
    FormulaRenameStream stream(candidates.scope(FormulaPart::Workbook), nullptr);
    stream.add(book);
    look.take(std::string(workbook), stream, true);
  }
  for (const std::string& sheet : package.names()) {
    if (!sheet.ends_with(".xml")) continue;
    const bool macros = sheet.starts_with("xl/macrosheets/");  // not rewritten: its references hold renames back
    if (!sheet.starts_with("xl/worksheets/") && !macros) continue;
    if (auto s = check(); !s) return fail(s.error());
    FormulaRenameStream stream(sheetScope(candidates, tables, sheet), nullptr);
    // A part that cannot be read fails the rewrite itself.
    package.read(sheet, [&](std::string_view piece) {
      stream.add(piece);
      return true;
    });
    look.take(sheet, stream, !macros);
  }

  held.insert(look.Unsound.begin(), look.Unsound.end());
  for (size_t k = 0; k < tables.size(); ++k) {  // a column held by the characters its name stands for
    for (const Column& c : tables[k].Columns) {
      if (c.New && held.contains({k, plainKey(c)})) held.insert({k, foldName(*c.Name)});
    }
  }
  if (auto s = finish(); !s) return fail(s.error());
  auto refs = refTables(tables, held);
  if (!anyRename(*refs.Tables)) return out;
  for (size_t k = 0; k < tables.size(); ++k) {
    if (std::optional<std::string> content = renamed(tables[k], k, refs)) {
      out.Parts[tables[k].Part] = std::move(*content);
    }
  }
  if (look.changes(workbook, *refs.Tables)) {
    if (std::optional<std::string> content = renamedFormulas(book, refs.scope(FormulaPart::Workbook))) {
      out.Parts[std::string(workbook)] = std::move(*content);
    }
  }
  for (const auto& [part, named] : look.Named) {
    if (part.starts_with("xl/worksheets/") && look.changes(part, *refs.Tables)) {
      out.Sheets[part] = sheetScope(refs, tables, part);
    }
  }
  return out;
}
