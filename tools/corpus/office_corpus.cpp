// Converts real Office files both ways with the local engine and says of each conversion whether
// it was refused, or whether its output is a package that opens with the same entries: every
// entry readable, in the same order under the same name, every rewritten part well-formed (also
// the table parts, workbook part and bound values that follow them), every other entry's content
// unchanged, and no more structured references to columns that are gone than the input had.
// Run by tools/office-corpus.sh, one file per start, so that a crash costs one file; it prints
// one line per direction:
//   <direction> ok|same|refused|invalid <output hash> <detail>
// With OFFICE_CORPUS_OUT set to a folder, each output is written there as <direction>-<file name>.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/base/zip.h"
#include "text/engine/document.h"
#include "text/engine/office_rels.h"
#include "text/engine/sml_escape.h"
#include "text/engine/structured_refs.h"
#include "text/engine/xml_check.h"
#include "text/engine/xml_text.h"

namespace {

struct Entry {
  std::string Name;
  std::string Content;
};

// Every entry in order, as a reader that takes the central directory as it is (no consistency
// flags), within the package limits; an error names the first entry that cannot be read.
Result<std::vector<Entry>> entries(const std::string& bytes) {
  Result<ZipArchive> za = openZipBytes(bytes);
  if (!za) return fail(za.error());
  ZipEntryReader reader(za->get(), 104'857'601, 314'572'801);
  std::vector<Entry> out;
  for (zip_int64_t k = 0; k < zip_get_num_entries(za->get(), 0); ++k) {
    const char* name = zip_get_name(za->get(), static_cast<zip_uint64_t>(k), 0);
    Result<std::optional<std::string>> content = reader.read(static_cast<zip_uint64_t>(k));
    if (!content) return fail(content.error());
    if (!*content) return fail(std::string("unreadable entry ") + (name ? name : "?"));
    out.push_back({name ? name : "", std::move(**content)});
  }
  return out;
}

// Whether libzip opens the bytes with every consistency check on.
bool strictOpen(const std::string& bytes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* za = src ? zip_open_from_source(src, ZIP_CHECKCONS | ZIP_RDONLY, &err) : nullptr;
  if (!za && src) zip_source_free(src);
  if (za) zip_discard(za);
  zip_error_fini(&err);
  return za != nullptr;
}

// The tables' column names by the table's name, case-folded as formulas name them, each name as
// key gives it.
std::map<std::string, std::set<std::string>> tableColumns(const std::vector<Entry>& entries,
                                                          std::string (*key)(std::string_view)) {
  std::map<std::string, std::set<std::string>> tables;
  XMLTag tag;
  for (const Entry& e : entries) {
    if (!e.Name.starts_with("xl/tables/") || !e.Name.ends_with(".xml")) continue;
    std::set<std::string>* columns = nullptr;
    for (size_t pos = 0; nextXMLTag(e.Content, pos, tag);) {
      if (tag.End) continue;
      if (tag.Local == "table" && !columns) {
        columns = &tables[foldName(xmlAttribute(tag.Text, "displayName").value_or(""))];
      }
      if (tag.Local == "tableColumn" && columns) columns->insert(key(xmlAttribute(tag.Text, "name").value_or("")));
    }
  }
  return tables;
}

// A name as a pivot cache compares it: by the characters it stands for, without regard to case.
std::string fieldKey(std::string_view name) { return foldName(smlUnescape(name)); }

// The structured references with a table's name, in the formulas of the worksheets, tables and
// workbook, that name a column the table lacks.
size_t danglingRefs(const std::vector<Entry>& entries) {
  const std::map<std::string, std::set<std::string>> tables = tableColumns(entries, foldName);
  XMLTag tag;
  size_t dangling = 0;
  for (const Entry& e : entries) {
    const bool sheet = e.Name.starts_with("xl/worksheets/"), table = e.Name.starts_with("xl/tables/");
    if (!(sheet || table || e.Name == "xl/workbook.xml") || !e.Name.ends_with(".xml")) continue;
    for (size_t pos = 0; nextXMLTag(e.Content, pos, tag);) {
      const bool formula = sheet ? tag.Local == "f"
                           : table ? tag.Local == "calculatedColumnFormula" || tag.Local == "totalsRowFormula"
                                   : tag.Local == "definedName";
      if (tag.End || tag.Empty || !formula) continue;
      const size_t end = e.Content.find('>', e.Content.find("</", pos));
      const size_t start = static_cast<size_t>(tag.Text.data() - e.Content.data());
      std::optional<std::string> text = xmlElementText(std::string_view(e.Content).substr(start, end + 1 - start));
      if (!text) continue;
      forEachStructuredRefColumn(*text, [&](const StructuredRefColumn& c) {
        auto t = tables.find(foldName(c.Table));
        if (c.Table.empty() || t == tables.end()) return;
        if (!t->second.contains(foldName(c.Name)) && !t->second.contains(foldName(asciiTrim(c.Name)))) ++dangling;
      });
    }
  }
  return dangling;
}

// The fields of the pivot caches that read a table by name whose names no column of that table
// has (compared by the characters they stand for, without regard to case): a refresh drops them.
size_t strandedFields(const std::vector<Entry>& entries) {
  const std::map<std::string, std::set<std::string>> tables = tableColumns(entries, fieldKey);
  XMLTag tag;
  size_t stranded = 0;
  for (const Entry& e : entries) {
    if (!e.Name.starts_with("xl/pivotCache/pivotCacheDefinition") || !e.Name.ends_with(".xml")) continue;
    const std::set<std::string>* columns = nullptr;
    for (size_t pos = 0; nextXMLTag(e.Content, pos, tag);) {
      if (tag.End) continue;
      if (tag.Local == "worksheetSource") {  // one with a relationship reads another workbook
        auto t = tables.find(foldName(xmlAttribute(tag.Text, "name").value_or("")));
        const auto attributes = xmlAttributes(tag.Text);
        const bool external = std::any_of(attributes.begin(), attributes.end(), [](const auto& a) { return a.first.ends_with(":id"); });
        if (t != tables.end() && !external) columns = &t->second;
      }
      if (tag.Local == "cacheField" && columns && !xmlAttribute(tag.Text, "formula") &&
          !columns->contains(fieldKey(xmlAttribute(tag.Text, "name").value_or("")))) {
        ++stranded;
      }
    }
  }
  return stranded;
}

std::string why(const std::string& input, const std::string& output) {
  if (output != input && !strictOpen(output)) return "output fails the strict open";
  Result<std::vector<Entry>> before = entries(input);
  Result<std::vector<Entry>> after = entries(output);
  if (!after) return "output: " + after.error().message();
  if (!before) return "input unreadable but converted: " + before.error().message();
  if (before->size() != after->size()) return "entry count";
  for (size_t k = 0; k < before->size(); ++k) {
    const Entry& b = (*before)[k];
    const Entry& a = (*after)[k];
    if (a.Name != b.Name) return "entry name " + a.Name;
    // Besides the converted parts: table columns follow their headers, formulas (the workbook's
    // defined names too) the renamed columns, pivot caches their sources, pivot tables' captions
    // their text, bound values their controls.
    const bool follows = a.Name.ends_with(".xml") &&
                         (a.Name.starts_with("xl/tables/") || a.Name == "xl/workbook.xml" ||
                          a.Name.starts_with("xl/pivotCache/") || a.Name.starts_with("xl/pivotTables/") ||
                          a.Name.starts_with("docProps/") || a.Name.starts_with("customXml/"));
    if (officePartRewritten(a.Name) || (follows && a.Content != b.Content)) {
      if (auto s = checkXMLWellFormed(a.Content); !s) return a.Name + ": " + s.error().message();
    } else if (a.Content != b.Content) {
      return "changed " + a.Name;
    }
  }
  if (const size_t was = danglingRefs(*before), is = danglingRefs(*after); is > was) {
    return "references to columns that are gone: " + std::to_string(is) + " (input " + std::to_string(was) + ")";
  }
  if (const size_t was = strandedFields(*before), is = strandedFields(*after); is > was) {
    return "pivot fields whose columns are gone: " + std::to_string(is) + " (input " + std::to_string(was) + ")";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: office_corpus FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  Result<std::string> input = readFile(path);
  if (!input) {
    std::fprintf(stderr, "%s\n", input.error().message().c_str());
    return 2;
  }
  for (Direction direction : {Direction::LatToCyr, Direction::CyrToLat}) {
    Result<std::string> out = smartFileChecked(path, direction, SmartOptions{}, [] { return Status{}; });
    std::string status, detail;
    size_t hash = 0;
    if (!out) {
      status = "refused";
      detail = out.error().message();
    } else {
      hash = std::hash<std::string>{}(*out);
      detail = why(*input, *out);
      status = !detail.empty() ? "invalid" : *out == *input ? "same" : "ok";
      if (const char* folder = std::getenv("OFFICE_CORPUS_OUT")) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (!writeFile(std::string(folder) + "/" + std::string(codeOf(direction)) + "-" + name, *out)) detail += " (not written)";
      }
    }
    for (char& c : detail) {
      if (c == '\n') c = ' ';
    }
    std::printf("%s %s %016zx %s\n", std::string(codeOf(direction)).c_str(), status.c_str(), hash, detail.c_str());
  }
  return 0;
}
