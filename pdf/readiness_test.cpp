#include "pdf/readiness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "core/base/endpoints.h"

namespace {

// Every setting of the table set, except the keys given, which are empty.
void settingsWithout(std::initializer_list<std::string_view> empty) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& row : endpointTable()) {
    std::string v = *row.Default ? std::string(row.Default) : std::string("https://example.uz");
    if (std::string_view(row.Key) == "trusted_hosts") v.clear();
    for (auto key : empty)
      if (row.Key == key) v.clear();
    values.emplace_back(row.Key, v);
  }
  setEndpointOverrides(values);
}

}  // namespace

// A tool that would fail for a service this build lacks says so before any file is chosen; the
// Office tool needs its join only for two or more files in one PDF, the merge one of its two
// services, the local conversions none.
TEST(PDFToolReady, NamesWhatThisBuildLacks) {
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> empty;
    PDFToolChoice choice;
    bool ready;
  } cases[] = {
      {"all set", {}, {PDFTool::Merge}, true},
      {"images without PNG2PDF", {"png2pdf.site_root"}, {PDFTool::Images}, false},
      {"Office without PDF24", {"pdf24.site_root"}, {PDFTool::Office, PDFMode::Separate, 1}, false},
      {"two in one PDF without a join", {"merge_api.address"}, {PDFTool::Office, PDFMode::Combined, 2}, false},
      {"one file needs no join", {"merge_api.address"}, {PDFTool::Office, PDFMode::Combined, 1}, true},
      {"separate PDFs need no join", {"merge_api.address"}, {PDFTool::Office, PDFMode::Separate, 5}, true},
      {"merge with Folvex only", {"ilove.token"}, {PDFTool::Merge}, true},
      {"merge with iLovePDF only", {"folvex.host"}, {PDFTool::Merge}, true},
      {"merge with neither", {"ilove.token", "folvex.uid"}, {PDFTool::Merge}, false},
      {"compress without a token", {"ilove.token"}, {PDFTool::Compress}, false},
      {"compress without the API", {"ilove.api"}, {PDFTool::Compress}, false},
      {"JPG without a token", {"ilove.token"}, {PDFTool::Convert, PDFMode::Combined, 0, ConvertTarget::JPG}, false},
      {"Word is local", {"ilove.token"}, {PDFTool::Convert, PDFMode::Combined, 0, ConvertTarget::Word}, true},
  };
  for (const Case& c : cases) {
    settingsWithout(c.empty);
    Status r = pdfToolReady(c.choice);
    EXPECT_EQ(bool(r), c.ready) << c.name;
    if (!r) {
      EXPECT_TRUE(r.error().is(ErrorKind::NotConfigured)) << c.name << ": " << r.error().message();
    }
  }
  setEndpointOverrides({});
}
