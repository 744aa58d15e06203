#pragma once
// The header cells of a workbook's tables and pivot caches, and their texts before and after the
// conversion (what office_tables.h renames columns and fields by).
//
// A header cell is read from its worksheet, up to the last wanted row only, piece by piece: a
// shared string (by index) or an inline string (its element and its number among the sheet's
// paragraphs, as the conversion counts them, when it is not inside another paragraph). The shared
// strings that the cells name are read from the shared-strings part the same way, up to the last
// one wanted. A sheet or a shared-strings part that cannot be read gives no cells; a cell of
// another type, or one not found, is left out. A cell's text is that of its text elements, those
// of phonetic runs left out; a text that cannot be read is none.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/error.h"
#include "text/engine/office_formulas.h"
#include "text/engine/office_package.h"
#include "text/engine/smart.h"

namespace xltables {

inline constexpr std::string_view sharedStringsPart = "xl/sharedStrings.xml";

// The text a cell shows of a shared-string item or an inline string: its text elements joined,
// those of phonetic runs left out; nullopt when one cannot be read.
std::optional<std::string> cellText(std::string_view element);

// A cell of a header row whose text the conversion changes: a shared string (by index) or an
// inline string (its element, and its number among the sheet's paragraphs).
struct HeaderValue {
  std::optional<uint64_t> Shared;
  std::string Inline;
  std::optional<uint64_t> Paragraph;
};

// A shared-string item that a header cell shows.
struct SharedItem {
  std::string Element;
  std::optional<uint64_t> Paragraph;  // its number among the part's paragraphs
};

struct HeaderCells {
  std::map<std::string, std::map<Cell, HeaderValue>> Sheets;  // by sheet
  std::map<uint64_t, SharedItem> Shared;                      // by index
};

// The wanted cells of each sheet, and the shared strings they show. The checkpoint runs before
// each part that is read; its error is the only one.
Result<HeaderCells> readHeaderCells(const PackageView& package, std::map<std::string, std::set<Cell>> wanted,
                                    const Checkpoint& checkpoint);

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

// The header cell's text before and after the conversion, each worked out once per cell, when
// the cell stands for name and converts to other text; nullptr otherwise.
const HeaderText* convertingHeader(const std::string& sheet, const std::pair<const Cell, HeaderValue>& cell,
                                   std::string_view name, const std::map<uint64_t, SharedItem>& shared,
                                   HeaderTexts& texts, Direction direction, const SmartOptions& options);

}  // namespace xltables
