#include "text/engine/office_tables_cells.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "text/engine/office_pivots.h"
#include "text/engine/office_rels.h"
#include "text/engine/office_xml.h"
#include "text/engine/office_xml_scan.h"
#include "text/engine/sml_escape.h"
#include "text/engine/xml_text.h"

namespace xltables {
namespace {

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

template <typename Key>
std::pair<HeaderText*, bool> headerTextIn(std::map<Key, HeaderText>& texts, Key key) {
  auto [at, fresh] = texts.try_emplace(std::move(key));
  return {&at->second, fresh};
}

}  // namespace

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

Result<HeaderCells> readHeaderCells(const PackageView& package, std::map<std::string, std::set<Cell>> wanted,
                                    const Checkpoint& checkpoint) {
  HeaderCells out;
  std::set<uint64_t> strings;
  for (auto& [sheet, want] : wanted) {
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    SheetScan scan(std::move(want));
    if (!package.read(sheet, [&](std::string_view piece) { return scan.add(piece); })) continue;
    scan.finish();
    for (const auto& [cell, value] : scan.Values) {
      if (value.Shared) strings.insert(*value.Shared);
    }
    out.Sheets[sheet] = std::move(scan.Values);
  }
  if (!strings.empty()) {
    if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
    SharedStringsScan scan(std::move(strings));
    if (package.read(sharedStringsPart, [&](std::string_view piece) { return scan.add(piece); })) {
      scan.finish();
      out.Shared = std::move(scan.Items);
    }
  }
  return out;
}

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

}  // namespace xltables
