#include "text/document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/fs.h"
#include "text/office_xml.h"
#include "text/txt_encoding.h"
#include "text/xml_check.h"

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The part without which a package of that kind does not open.
std::vector<std::string> requiredParts(std::string_view ext) {
  std::string e = lower(ext);
  const char* main = e == ".docx" ? "word/document.xml"
                     : e == ".xlsx" ? "xl/workbook.xml"
                     : e == ".pptx" ? "ppt/presentation.xml"
                                    : nullptr;
  if (!main) return {};
  return {"[Content_Types].xml", main};
}

Status check(const Checkpoint& checkpoint) { return checkpoint ? checkpoint() : Status{}; }

// The whole file in one read into a string of its size, with readFile's messages. (readFile
// grows its string as it reads: for a file of tens of MiB that is copies and twice the memory.)
Result<std::string> readWhole(std::string_view path) {
  std::ifstream in(toPath(path), std::ios::binary);
  if (!in) return fail("faylni ochib bo‘lmadi: " + std::string(path));
  std::error_code ec;
  const uintmax_t expected = std::filesystem::file_size(toPath(path), ec);
  std::string data;
  if (!ec) {
    data.resize_and_overwrite(static_cast<size_t>(expected), [&](char* into, size_t size) {
      in.read(into, static_cast<std::streamsize>(size));
      return static_cast<size_t>(in.gcount());
    });
  }
  char buf[1 << 16];
  while (in) {  // a file that grew since, or one whose size is not known
    in.read(buf, sizeof buf);
    data.append(buf, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return fail("faylni o‘qib bo‘lmadi: " + std::string(path));
  return data;
}

// A TXT file: decoded, converted and encoded back, the text kept in its buffer when it is UTF-8.
Result<std::string> convertText(std::string bytes, std::string_view direction, const SmartOptions& options,
                                const Checkpoint& checkpoint) {
  Result<DecodedText> decoded = decodeTextBytes(std::move(bytes));
  if (!decoded) return fail(decoded.error());
  std::string converted = smartText(decoded->Text, direction, options);
  decoded->Text = std::string();
  if (auto s = check(checkpoint); !s) return fail(s.error());
  return encodeTextBytes(std::move(converted), decoded->Encoding);
}

}  // namespace

std::string_view fileExtension(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

bool officePartRewritten(std::string_view name) {
  if (!name.ends_with(".xml")) return false;
  return name.starts_with("word/") || name.starts_with("ppt/slides/") || name.starts_with("ppt/notesSlides/") ||
         name.starts_with("xl/worksheets/") || name == "xl/sharedStrings.xml";
}

Result<std::string> smartFileChecked(std::string_view path, std::string_view direction,
                                     const SmartOptions& options, const Checkpoint& checkpoint) {
  if (auto s = check(checkpoint); !s) return fail(s.error());
  Result<std::string> bytes = readWhole(path);
  if (!bytes) return fail(bytes.error());

  std::string_view ext = fileExtension(path);
  if (lower(ext) == ".txt") return convertText(std::move(*bytes), direction, options, checkpoint);

  PackageRewrite how;
  how.Selects = officePartRewritten;
  how.Required = requiredParts(ext);
  how.Check = checkpoint;
  how.Convert = [&](std::string_view name, std::string_view content, const PartSink& out) -> Status {
    if (auto s = checkXMLWellFormed(content); !s) {
      return fail(wrapError("Office ichki fayli buzilgan (" + std::string(name) + "): %w", s.error()));
    }
    smartXMLTo(content, direction, options, out);
    return {};
  };
  return rewritePackage(std::move(*bytes), how);
}
