#include "text/engine/document.h"

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "text/engine/office_xml.h"
#include "text/engine/txt_encoding.h"
#include "text/engine/xml_check.h"

namespace {

// The part without which a package of that kind does not open.
std::vector<std::string> requiredParts(std::string_view ext) {
  std::string e = asciiLower(ext);
  const char* main = e == ".docx" ? "word/document.xml"
                     : e == ".xlsx" ? "xl/workbook.xml"
                     : e == ".pptx" ? "ppt/presentation.xml"
                                    : nullptr;
  if (!main) return {};
  return {"[Content_Types].xml", main};
}

Status check(const Checkpoint& checkpoint) { return checkpoint ? checkpoint() : Status{}; }

// A TXT file: decoded, converted and encoded back, the text kept in its buffer when it is UTF-8.
Result<std::string> convertText(std::string bytes, Direction direction, const SmartOptions& options,
                                const Checkpoint& checkpoint) {
  Result<DecodedText> decoded = decodeTextBytes(std::move(bytes));
  if (!decoded) return fail(decoded.error());
  std::string converted = smartText(decoded->Text, direction, options);
  decoded->Text = std::string();
  if (auto s = check(checkpoint); !s) return fail(s.error());
  return encodeTextBytes(std::move(converted), decoded->Encoding);
}

// One Office part, checked and converted as it is read; the output counts only when the whole
// part is well-formed.
Result<bool> convertPart(std::string_view name, const PartReader& in, const PartSink& out,
                         Direction direction, const SmartOptions& options) {
  XMLWellFormedCheck check;
  // While nothing has changed, the output is the part's own bytes: the package need not pack them.
  const SmartXMLStream* stream = nullptr;
  const XMLSink sink = [&](std::string_view piece) {
    if (stream->changed()) {
      out(piece);
    } else {
      out.Same(piece.size());
    }
  };
  SmartXMLStream converter(direction, options, sink);
  stream = &converter;
  for (;;) {
    Result<std::string_view> piece = in();
    if (!piece) return fail(piece.error());
    if (piece->empty()) break;
    check.add(*piece);
    if (!check.refused()) converter.add(*piece);
  }
  if (auto s = check.finish(); !s) {
    return fail(wrapPrefixed("Office ichki fayli buzilgan (" + std::string(name), "): ", s.error()));
  }
  converter.finish();
  return converter.changed();
}

}  // namespace

bool officePartRewritten(std::string_view name) {
  if (!name.ends_with(".xml")) return false;
  return name.starts_with("word/") || name.starts_with("ppt/slides/") || name.starts_with("ppt/notesSlides/") ||
         name.starts_with("xl/worksheets/") || name == "xl/sharedStrings.xml";
}

Result<std::string> smartFileChecked(std::string_view path, Direction direction,
                                     const SmartOptions& options, const Checkpoint& checkpoint) {
  if (auto s = check(checkpoint); !s) return fail(s.error());
  Result<std::string> bytes = readFile(path);
  if (!bytes) return fail(bytes.error());

  std::string_view ext = pathExtension(path);
  if (asciiLower(ext) == ".txt") return convertText(std::move(*bytes), direction, options, checkpoint);

  PackageRewrite how;
  how.Selects = officePartRewritten;
  how.Required = requiredParts(ext);
  how.Check = checkpoint;
  how.Convert = [&](std::string_view name, const PartReader& in, const PartSink& out) {
    return convertPart(name, in, out, direction, options);
  };
  return rewritePackage(std::move(*bytes), how);
}
