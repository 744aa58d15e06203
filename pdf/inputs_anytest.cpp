// The file system side of the lists on both builds: non-ASCII names and the platform's own
// separators reach the size check, the page count and the folder memory intact.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "pdf/inputs.h"
#include "pdf/inputs_test_env.h"
#include "pdf/merge_model.h"
#include "pdf/pagecount.h"
#include "tests/test_env.h"

namespace {

TEST(InputsOnDisk, UzbekNamesAndNativeSeparators) {
  TempDir dir;
  auto fixture = readFile(sourcePath("tests/fixtures/pdf/cairo-7-objstm.pdf"));
  ASSERT_TRUE(fixture.has_value());
  std::string folder = pathString(toPath(dir.path()) / toPath("Hisobotlar ўқув"));
  std::filesystem::create_directories(toPath(folder));
  std::string pdf = pathString(toPath(folder) / toPath("Oʻquv qoʻllanma.PDF"));
  ASSERT_TRUE(writeFile(pdf, *fixture).has_value());

  auto pages = estimatePDFPageCount(pdf);
  ASSERT_TRUE(pages.has_value()) << pages.error().message();
  EXPECT_EQ(*pages, 7);

  InputsWorld world;
  compressFiles.clear();
  addUtilityPDFFiles(compressFiles, {pdf}, "PDF tanlandi");
  EXPECT_EQ(compressFiles, (std::vector<std::string>{pdf}));
  EXPECT_EQ(world.savedFolder(), folder);
  EXPECT_EQ(world.history(), (std::vector<std::string>{"Ochilgan " + pdf}));

  mergeFiles.clear();
  mergePages.clear();
  mergeSelectedPage = -1;
  addMergePDFFiles({pdf});
  EXPECT_EQ(mergePages.size(), 7u);
  EXPECT_EQ(mergeFiles.at(0).Name, "Oʻquv qoʻllanma.PDF");
  EXPECT_EQ(world.previews(), (std::vector<std::string>{pdf + " 7"}));
}

}  // namespace
