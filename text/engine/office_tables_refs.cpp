/*
 * Turns the tables and their held renames into the rename maps that formulas read, gives scopes
 * for worksheets and table parts, and rewrites table parts. refTables builds the maps and one
 * index, which every scope shares. FormulaLook gathers, for each part, the renamed columns its
 * formulas name and those no rename can follow.
 */
#include "text/engine/office_tables_refs.h"

#include <utility>

#include "text/engine/sml_escape.h"
#include "text/engine/xml_text.h"

namespace xltables {

RefTables refTables(const std::vector<Table>& tables, const std::set<RenamedColumn>& held) {
  auto out = std::make_shared<std::vector<StructuredRefTable>>();
  for (size_t k = 0; k < tables.size(); ++k) {
    StructuredRefTable& r = out->emplace_back(StructuredRefTable{tables[k].Name, {}});
    for (bool plain : {false, true}) {  // a name as written first: it wins over one that stands for it
      for (const Column& c : tables[k].Columns) {
        // Held columns get no entry, so no formula sees them as renamed.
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
    // Only tables with a parsed range that lies on this sheet are added, each with its index.
    if (tables[k].Ranged && tables[k].Sheet == sheet) scope.Ranges.push_back({tables[k].First, tables[k].Last, k});
  }
  return scope;
}

std::optional<std::string> renamedTablePart(const Table& t, size_t index, const RefTables& refs) {
  std::string out;
  size_t copied = 0;
  const StructuredRefTable& mine = (*refs.Tables)[index];
  // readTable pushes columns in part order, so At only grows and the spans are copied in one pass.
  // Only columns whose rename went into refs are replaced.
  for (const Column& c : t.Columns) {
    if (!c.New || !mine.Renamed.contains(foldName(*c.Name))) continue;
    out.append(t.Content, copied, c.At - copied);
    // New holds decoded text, so it is escaped again before it replaces the raw attribute value.
    xmlEscapeTo(out, *c.New);
    copied = c.At + c.Size;
  }
  out.append(t.Content, copied);
  // Formulas are rewritten on the already renamed text, so their result, if any, carries the new
  // names too.
  std::optional<std::string> formulas = renamedFormulas(out, refs.scope(FormulaPart::Table, index));
  if (formulas) return formulas;
  // copied stays 0 only when no name was replaced.
  if (copied == 0) return std::nullopt;
  return out;
}

void FormulaLook::take(const std::string& part, FormulaRenameStream& stream, bool followed) {
  stream.finish();
  // Unsound findings are always merged. The columns a part names go to that part only when its
  // formulas can follow the renames; otherwise they become unsound as well.
  Unsound.insert(stream.Unsound.begin(), stream.Unsound.end());
  (followed ? Named[part] : Unsound).insert(stream.Named.begin(), stream.Named.end());
}

bool FormulaLook::changes(std::string_view part, const std::vector<StructuredRefTable>& refs) const {
  auto named = Named.find(part);
  if (named == Named.end()) return false;
  for (const auto& [table, key] : named->second) {
    // True at the first column named in this part that refs still renames.
    if (refs[table].Renamed.contains(key)) return true;
}
  return false;
}

}  // namespace xltables
