// The Office package rewrite over crafted XML parts inside real packages: the LibreOffice
// fixtures, with one converted part (input byte 0 picks it) replaced by the rest of the input, so
// the ZIP stays valid (CRCs, sizes) and the mutations reach the XML. A conversion either fails
// with an error or gives a package that opens with the same entries.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/base/path.h"
#include "core/base/fs.h"
#include "text/engine/document.h"
#include "tests/office_zip_fixture.h"

namespace {

struct Part {
  size_t Package;
  size_t Entry;
};

struct Package {
  std::string Extension;
  std::string Bytes;               // the fixture as it is
  std::vector<std::string> Names;  // its entries, in order
};

struct Fixtures {
  std::vector<Package> Packages;
  std::vector<Part> Parts;  // the converted ones
};

// The package with one entry's content replaced and deflated; libzip copies the others as they
// are stored (compressing the whole package again took most of an input's time).
std::string withPart(const std::string& package, size_t entry, const uint8_t* data, size_t size) {
  zip_error_t err;
  zip_error_init(&err);
  // libzip writes the new archive into the source: it gets a copy of its own.
  void* copy = std::malloc(package.size());
  std::memcpy(copy, package.data(), package.size());
  zip_source_t* src = zip_source_buffer_create(copy, package.size(), 1, &err);
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, 0, &err);
  if (!za) std::abort();
  zip_source_t* part = zip_source_buffer(za, data, size, 0);
  if (!part || zip_file_replace(za, entry, part, 0) < 0) std::abort();
  zip_set_file_compression(za, entry, ZIP_CM_DEFLATE, 0);
  if (zip_close(za) < 0) std::abort();
  std::string bytes;
  zip_source_open(src);
  char buf[65536];
  for (zip_int64_t n; (n = zip_source_read(src, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  zip_source_close(src);
  zip_source_free(src);
  return bytes;
}

const Fixtures& fixtures() {
  static const Fixtures f = [] {
    Fixtures f;
    for (const char* name : {"letter.docx", "table.xlsx", "slides.pptx"}) {
      const std::string path = std::string(DOKVELA_SOURCE_DIR) + "/tests/fixtures/documents/" + name;
      Package p{std::string(pathExtension(name)), readFile(path).value_or(""), {}};
      auto read = readZip(p.Bytes);
      if (!read) std::abort();
      for (const auto& e : *read) {
        if (officePartRewritten(e.Name)) f.Parts.push_back({f.Packages.size(), p.Names.size()});
        p.Names.push_back(e.Name);
      }
      f.Packages.push_back(std::move(p));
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
  const Package& fixture = f.Packages[part.Package];
  const std::string& ext = fixture.Extension;
  const std::string package = withPart(fixture.Bytes, part.Entry, data + 1, size - 1);

  static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : userTempDir();
  const std::string path = dir + "/dokvela_office_fuzz_" + std::to_string(getpid()) + ext;
  if (!writeFile(path, package)) std::abort();
  SmartOptions options;
  options.Rules = {{"O‘zbekiston", "Ўзбекистон", ""}, {"BMT", "БМТ", ""}};
  auto out = smartFileChecked(path, (data[0] & 0x80) ? Direction::CyrToLat : Direction::LatToCyr, options, {});
  unlink(path.c_str());
  if (!out) return 0;
  auto read = readZip(*out);
  if (!read || read->size() != fixture.Names.size()) std::abort();
  for (size_t i = 0; i < fixture.Names.size(); ++i)
    if ((*read)[i].Name != fixture.Names[i]) std::abort();
  return 0;
}
