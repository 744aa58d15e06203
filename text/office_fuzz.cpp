// The Office package rewrite over crafted XML parts inside real packages: the LibreOffice
// fixtures, with one converted part (input byte 0 picks it) replaced by the rest of the input, so
// the ZIP stays valid (CRCs, sizes) and the mutations reach the XML. A conversion either fails
// with an error or gives a package that opens with the same entries.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/base/path.h"
#include "core/base/fs.h"
#include "text/document.h"
#include "text/office_zip_fixture.h"

namespace {

struct Part {
  size_t Package;
  size_t Entry;
};

struct Fixtures {
  std::vector<std::pair<std::string, std::vector<ZipFixtureEntry>>> Packages;  // extension, entries
  std::vector<Part> Parts;                                                    // the converted ones
};

const Fixtures& fixtures() {
  static const Fixtures f = [] {
    Fixtures f;
    for (const char* name : {"letter.docx", "table.xlsx", "slides.pptx"}) {
      const std::string path = std::string(DOKVELA_SOURCE_DIR) + "/tests/fixtures/documents/" + name;
      auto read = readZip(readFile(path).value_or(""));
      if (!read) std::abort();
      std::vector<ZipFixtureEntry> entries;
      for (const auto& e : *read) {
        if (officePartRewritten(e.Name)) f.Parts.push_back({f.Packages.size(), entries.size()});
        entries.push_back({e.Name, e.Content});
      }
      f.Packages.emplace_back(std::string(pathExtension(name)), std::move(entries));
    }
    return f;
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Fixtures& f = fixtures();
  const Part part = f.Parts[data[0] % f.Parts.size()];
  auto [ext, entries] = f.Packages[part.Package];
  entries[part.Entry].Content.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string package = makeZip(entries);

  static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : userTempDir();
  const std::string path = dir + "/dokvela_office_fuzz_" + std::to_string(getpid()) + ext;
  if (!writeFile(path, package)) std::abort();
  SmartOptions options;
  options.Rules = {{"O‘zbekiston", "Ўзбекистон", ""}, {"BMT", "БМТ", ""}};
  auto out = smartFileChecked(path, (data[0] & 0x80) ? dirCyrToLat : dirLatToCyr, options, {});
  unlink(path.c_str());
  if (!out) return 0;
  auto read = readZip(*out);
  if (!read || read->size() != entries.size()) std::abort();
  for (size_t i = 0; i < entries.size(); ++i)
    if ((*read)[i].Name != entries[i].Name) std::abort();
  return 0;
}
