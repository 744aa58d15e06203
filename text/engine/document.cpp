#include "text/engine/document.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "text/engine/office_bindings.h"
#include "text/engine/office_rels.h"
#include "text/engine/office_tables.h"
#include "text/engine/office_xml.h"
#include "text/engine/txt_encoding.h"
#include "text/engine/xml_check.h"

namespace {

// What the file's extension says the package is: its name for the user and where its main part
// lies by convention (none for other extensions).
struct PackageKind {
  const char* Name{nullptr};
  const char* Main{nullptr};
};

PackageKind packageKind(std::string_view ext) {
  const std::string e = asciiLower(ext);
  if (e == ".docx") return {"DOCX", "word/document.xml"};
  if (e == ".xlsx") return {"XLSX", "xl/workbook.xml"};
  if (e == ".pptx") return {"PPTX", "ppt/presentation.xml"};
  return {};
}

// The main part: the one the package's relationships name as its document (any name is legal),
// or the conventional one when they name none.
std::string mainPart(const PackageView& package, const char* conventional) {
  if (const std::optional<std::string> rels = package.readAll("_rels/.rels")) {
    for (const PackageRelationship& r : parseRelationships(*rels)) {
      if (r.External || !r.Type.ends_with("/officeDocument")) continue;
      if (std::string part = resolvePartTarget("", r.Target); !part.empty()) return part;
    }
  }
  return conventional;
}

// A compound file (D0 CF 11 E0) is what Office writes for a package protected by a password, and
// the old binary formats: neither is damage, and neither can be converted.
constexpr std::string_view compoundFileSignature = "\xD0\xCF\x11\xE0";
constexpr std::string_view compoundFileRefusal =
    "Fayl parol bilan himoyalangan yoki eski ikkilik Office formatida (DOC, XLS, PPT) saqlangan. Parolni olib "
    "tashlang yoki faylni DOCX, XLSX yoki PPTX sifatida qayta saqlang.";

// A TXT file: decoded, converted and encoded back, the text kept in its buffer when it is UTF-8.
Result<std::string> convertText(std::string bytes, Direction direction, const SmartOptions& options,
                                const Checkpoint& checkpoint) {
  Result<DecodedText> decoded = decodeTextBytes(std::move(bytes));
  if (!decoded) return fail(decoded.error());
  std::string converted = smartText(decoded->Text, direction, options);
  decoded->Text = std::string();
  if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
  return encodeTextBytes(std::move(converted), decoded->Encoding);
}

// One Office part, checked and converted as it is read; the output counts only when the whole
// part is well-formed. With bound, the part's data-bound controls as they were and became are
// added to it. With formulas, the structured references of the part's formulas follow renamed
// table columns before it is converted. The paragraphs numbered in kept stay as they are.
Result<bool> convertPart(std::string_view name, const PartReader& in, const PartSink& out,
                         Direction direction, const SmartOptions& options, std::vector<BoundChange>* bound,
                         const FormulaScope* formulas, std::set<uint64_t> kept) {
  XMLWellFormedCheck check;
  BoundControlScan before, after;
  // While nothing has changed, the output is the part's own bytes: the package need not pack them.
  const SmartXMLStream* stream = nullptr;
  const XMLSink sink = [&](std::string_view piece) {
    if (bound) after.add(piece);
    if (formulas || stream->changed()) {
      out(piece);
    } else {
      out.Same(piece.size());
    }
  };
  SmartXMLStream converter(direction, options, sink, std::move(kept), xmlFormOf(name));
  stream = &converter;
  std::optional<FormulaRenameStream> references;
  if (formulas) references.emplace(*formulas, [&](std::string_view piece) { converter.add(piece); });
  for (;;) {
    Result<std::string_view> piece = in();
    if (!piece) return fail(piece.error());
    if (piece->empty()) break;
    check.add(*piece);
    if (bound) before.add(*piece);
    if (check.refused()) continue;
    if (references) {
      references->add(*piece);
    } else {
      converter.add(*piece);
    }
  }
  if (auto s = check.finish(); !s) {
    return fail(wrapPrefixed("Office ichki fayli buzilgan (" + std::string(name), "): ", s.error()));
  }
  if (references) references->finish();
  converter.finish();
  if (bound) {
    std::vector<BoundControl> was = before.finish(), became = after.finish();
    for (size_t k = 0; k < was.size() && was.size() == became.size(); ++k) {
      bound->push_back({std::move(was[k]), std::move(became[k].Text)});
    }
  }
  return converter.changed() || (references && references->changed());
}

// A part that holds bound values, after every converted part: the values of the controls bound
// to its store items follow them.
Result<bool> followPart(const PartReader& in, const PartSink& out, const std::vector<BoundChange>& changes,
                        const Checkpoint& checkpoint) {
  std::string part;
  for (;;) {
    Result<std::string_view> piece = in();
    if (!piece) return fail(piece.error());
    if (piece->empty()) break;
    part.append(*piece);
  }
  std::optional<std::string> followed;
  if (!changes.empty() && checkXMLWellFormed(part)) {
    Result<std::optional<std::string>> f = followBoundControls(part, changes, checkpoint);
    if (!f) return fail(f.error());
    followed = std::move(*f);
  }
  if (!followed) {
    out.Same(part.size());
    return false;
  }
  out(*followed);
  return true;
}

}  // namespace

bool officePartRewritten(std::string_view name) {
  if (!name.ends_with(".xml")) return false;
  return name.starts_with("word/") || name.starts_with("ppt/slides/") || name.starts_with("ppt/notesSlides/") ||
         name.starts_with("xl/worksheets/") || name == "xl/sharedStrings.xml";
}

Result<std::string> smartFileChecked(std::string_view path, Direction direction,
                                     const SmartOptions& options, const Checkpoint& checkpoint) {
  if (auto s = passCheckpoint(checkpoint); !s) return fail(s.error());
  Result<std::string> bytes = readFile(path);
  if (!bytes) return fail(bytes.error());

  std::string_view ext = pathExtension(path);
  if (asciiLower(ext) == ".txt") return convertText(std::move(*bytes), direction, options, checkpoint);

  if (bytes->starts_with(compoundFileSignature)) return fail(std::string(compoundFileRefusal));
  const PackageKind kind = packageKind(ext);
  // Table parts whose column names follow their converted header cells, and the formulas that
  // name those columns, found before the rewrite.
  TableRenames tables;
  // Parts of the store items that controls may be bound to, rewritten after every other part.
  std::map<std::string, std::vector<std::string>, std::less<>> stores;  // part to its item IDs
  std::vector<BoundChange> bound;
  PackageRewrite how;
  if (kind.Name) {
    how.Unreadable = std::string("Fayl ") + kind.Name + " emas yoki buzilgan";
    how.Required = {"[Content_Types].xml"};
  }
  how.Prepare = [&](const PackageView& package) -> Status {
    std::string main;
    if (kind.Main) {
      main = mainPart(package, kind.Main);
      if (!package.has(main)) return fail("Office faylida kerakli qism yo‘q: " + main);
    }
    auto converted = convertedTableParts(package, main, direction, options, checkpoint);
    if (!converted) return fail(converted.error());
    tables = std::move(*converted);
    const auto& names = package.names();
    if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("word/"); })) {
      for (const auto& [id, part] : boundStoreParts(package)) {
        if (!officePartRewritten(part)) stores[part].push_back(id);
      }
    }
    return {};
  };
  how.Selects = [&](std::string_view name) {
    return officePartRewritten(name) || tables.Parts.contains(name) || stores.contains(name);
  };
  how.Later = [&](std::string_view name) { return stores.contains(name); };
  how.Check = checkpoint;
  how.Convert = [&](std::string_view name, const PartReader& in, const PartSink& out) -> Result<bool> {
    if (auto table = tables.Parts.find(name); table != tables.Parts.end()) {
      out(table->second);
      return true;
    }
    if (auto store = stores.find(name); store != stores.end()) {
      std::vector<BoundChange> mine;
      for (const BoundChange& c : bound) {
        if (std::find(store->second.begin(), store->second.end(), c.Before.StoreItem) != store->second.end()) {
          mine.push_back(c);
        }
      }
      return followPart(in, out, mine, checkpoint);
    }
    auto sheet = tables.Sheets.find(name);
    auto kept = tables.Kept.find(name);
    return convertPart(name, in, out, direction, options,
                       name.starts_with("word/") && !stores.empty() ? &bound : nullptr,
                       sheet == tables.Sheets.end() ? nullptr : &sheet->second,
                       kept == tables.Kept.end() ? std::set<uint64_t>() : kept->second);
  };
  return rewritePackage(std::move(*bytes), how);
}
