// Converts real Office files both ways with the local engine and says of each conversion whether
// it was refused, or whether its output is a package that opens with the same entries: every
// entry readable, in the same order under the same name, every rewritten part well-formed (also
// the table parts and bound values that follow them), every other entry's content unchanged.
// Run by tools/office-corpus.sh, one file per start, so that a crash costs one file; it prints
// one line per direction:
//   <direction> ok|same|refused|invalid <output hash> <detail>
// With OFFICE_CORPUS_OUT set to a folder, each output is written there as <direction>-<file name>.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/zip.h"
#include "text/engine/document.h"
#include "text/engine/xml_check.h"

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
    // Besides the converted parts: table columns follow their headers, bound values their controls.
    const bool follows = a.Name.ends_with(".xml") && (a.Name.starts_with("xl/tables/") ||
                                                     a.Name.starts_with("docProps/") || a.Name.starts_with("customXml/"));
    if (officePartRewritten(a.Name) || (follows && a.Content != b.Content)) {
      if (auto s = checkXMLWellFormed(a.Content); !s) return a.Name + ": " + s.error().message();
    } else if (a.Content != b.Content) {
      return "changed " + a.Name;
    }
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
