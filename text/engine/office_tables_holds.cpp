/*
 * Builds up held, the set of rename holds keyed by table index and folded old name, in stages that
 * each add to it, and maps held columns back to the header paragraphs that keep their text.
 * holdBreakingRenames takes the holds already in the set as its starting work and follows their
 * consequences until nothing changes. keptHeaders then reads the finished set.
 */
#include "text/engine/office_tables_holds.h"

#include <cstddef>

#include "text/engine/office_pivots.h"
#include "text/engine/sml_escape.h"

namespace xltables {

void holdMisreadNames(const std::vector<Table>& tables, std::set<RenamedColumn>& held) {
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const Column& c : tables[k].Columns) {
      // A column is held when its new name, read as spreadsheet text, would not match its
      // converted header.
      if (c.New && !sameSpreadsheetText(*c.New, c.Header)) held.insert({k, foldName(*c.Name)});
    }
  }
}

void holdByPlainNames(const std::vector<Table>& tables, std::set<RenamedColumn>& held) {
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const Column& c : tables[k].Columns) {
      // If the column's plain key is held, such as "ali" for a name written "_x0041_li", the name
      // as written is held as well.
      if (c.New && held.contains({k, plainKey(c)})) held.insert({k, foldName(*c.Name)});
    }
  }
}

void holdBreakingRenames(const std::vector<Table>& tables, std::set<RenamedColumn>& held) {
  struct At {
    size_t Table, Column;
  };
  auto key = [&](At a) { return RenamedColumn{a.Table, foldName(*tables[a.Table].Columns[a.Column].Name)}; };
  auto renamed = [&](At a) { return tables[a.Table].Columns[a.Column].New && !held.contains(key(a)); };
  // Columns whose rename still goes ahead are grouped under their folded new name; all other
  // columns are grouped under their old name.
  std::vector<std::map<std::string, std::vector<size_t>>> byName(tables.size());  // by the name it ends with
  std::map<uint64_t, std::vector<At>> byString;
  std::vector<At> work;  // held, their consequences still to follow
  for (size_t k = 0; k < tables.size(); ++k) {
    for (size_t i = 0; i < tables[k].Columns.size(); ++i) {
      const Column& c = tables[k].Columns[i];
      if (!c.Name) continue;
      byName[k][foldName(renamed({k, i}) ? *c.New : *c.Name)].push_back(i);
      if (c.New && c.Shared) byString[*c.Shared].push_back({k, i});
      // Columns held before this call seed the work list, so that their shared strings and old
      // names are followed too.
      if (c.New && !renamed({k, i})) work.push_back({k, i});
    }
  }
  // Only a column that is still renamed gets held and queued, so each column is queued at most
  // once and the loop ends.
  auto hold = [&](At a) {
    if (!renamed(a)) return;
    held.insert(key(a));
    work.push_back(a);
  };
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const auto& [name, columns] : byName[k]) {
      for (size_t i : columns) {
        // Any final name held by two or more columns holds all of them. For example, "Ism" renamed
        // to "Исм" beside an existing "Исм" folds to one key, so both are held.
        if (columns.size() > 1) hold({k, i});
      }
    }
  }
  std::set<uint64_t> kept;
  while (!work.empty()) {
    const At a = work.back();
    work.pop_back();
    const Column& c = tables[a.Table].Columns[a.Column];
    // Each shared string is followed once. Every column in any table whose header shows that
    // string is held, since the string stays unconverted.
    if (c.Shared && kept.insert(*c.Shared).second) {
      for (At other : byString[*c.Shared]) hold(other);
    }
    // The held column ends with its old name again, so any column renamed into that name now
    // collides with it and is held.
    std::vector<size_t>& same = byName[a.Table][foldName(*c.Name)];  // it has its old name again
    same.push_back(a.Column);
    for (size_t i : same) hold({a.Table, i});
  }
}

KeptParagraphs keptHeaders(const std::vector<Table>& tables, const std::map<uint64_t, SharedItem>& shared,
                           const std::set<RenamedColumn>& held) {
  KeptParagraphs out;
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const Column& c : tables[k].Columns) {
      if (!c.New || !held.contains({k, foldName(*c.Name)})) continue;
      // A shared-string header keeps the string's paragraph in the shared strings part; only a
      // header without a shared string keeps its own paragraph in the sheet.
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

}  // namespace xltables
