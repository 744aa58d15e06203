/*
 * Checks the extension predicates, lowerPath and the three add functions against real files in a
 * temporary folder. The InputLists fixture empties the global lists before each test. Its
 * InputsWorld marks the status, progress and finished results, so each test can tell what an
 * addition touched. world.mark() re-marks them between calls within one test.
 */
#include "pdf/inputs.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "pdf/inputs_test_env.h"
#include "tests/test_env.h"

namespace {

// Each path is run through all three predicates. A folder ending in ".pdf", a trailing ".bak" and
// "hisobot.ПДФ.docx" show that only the last extension of the last component counts, and the empty
// path matches none.
TEST(Inputs, SupportedExtensions) {
  struct Case {
    const char* path;
    bool pdf, office, image;
  };
  const Case cases[] = {
      {"REPORT.PDF", true, false, false},
      {"C:\\docs\\a.Pdf", true, false, false},
      {"C:\\scans.pdf\\page", false, false, false},
      {"/home/u/scans.pdf/page", false, false, false},
      {"pdf", false, false, false},
      {"x.pdf.bak", false, false, false},
      {"photo.JPEG", false, false, true},
      {"x.TIFF", false, false, true},
      {"a.png", false, false, true},
      {"a.jpg", false, false, true},
      {"a.bmp", false, false, true},
      {"a.gif", false, false, true},
      {"a.webp", false, false, true},
      {"a.tif", false, false, true},
      {"a.svg", false, false, false},
      {"notes.doc", false, false, false},
      {"notes.DOCX", false, true, false},
      {"deck.pptx", false, true, false},
      {"sheet.xlsx", false, true, false},
      {"sheet.xls", false, false, false},
      {"hisobot.ПДФ.docx", false, true, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSupportedPDF(c.path), c.pdf) << c.path;
    EXPECT_EQ(isSupportedOfficePDF(c.path), c.office) << c.path;
    EXPECT_EQ(isSupportedImage(c.path), c.image) << c.path;
  }
}

// Cyrillic capitals are lowered as well as ASCII ones.
TEST(Inputs, LowerPath) {
  EXPECT_EQ(lowerPath("C:\\A\\Ҳисобот.PDF"), "c:\\a\\ҳисобот.pdf");
}

class InputLists : public ::testing::Test {
 protected:
  // The lists are globals that outlive a test, so each test starts with all four empty.
  void SetUp() override {
    imageFiles.clear();
    officeFiles.clear();
    compressFiles.clear();
    convertFiles.clear();
  }

  // Writes one byte, then resizes the file to size, so a test can make a file of any length, up to
  // the 262144001 bytes the size limit test needs.
  std::string file(const std::string& name, uintmax_t size = 10) {
    std::string p = dir.file(name);
    (void)writeFile(p, "x");
    std::filesystem::resize_file(p, size);
    return p;
  }

  InputsWorld world;
  TempDir dir;
};

// Empty path lists must leave every mark in place and cause no repaint.
TEST_F(InputLists, EmptyCallDoesNothingAtAll) {
  addImageFiles({});
  addOfficeFiles({});
  addUtilityPDFFiles(compressFiles, {}, "hint");
  EXPECT_EQ(world.window.repaints, 0);
  EXPECT_FALSE(world.statusWritten());
  EXPECT_FALSE(world.progressReset());
  EXPECT_FALSE(world.imageResultsCleared());
  EXPECT_FALSE(world.officeResultsCleared());
  EXPECT_TRUE(world.history().empty());
}

// The third path repeats the second in the same call, so two paths enter and each is recorded once
// in the history.
TEST_F(InputLists, RepeatedPathsEnterOnceButRewriteStatusAndFolder) {
  std::filesystem::create_directories(dir.file("A"));
  std::string upper = file("A/X.PDF");
  std::string other = file("b.pdf");
  addUtilityPDFFiles(convertFiles, {upper, other, other}, "Natija formatini tanlab konvertatsiyani boshlang.");
  EXPECT_EQ(convertFiles, (std::vector<std::string>{upper, other}));
  EXPECT_EQ(world.history(), (std::vector<std::string>{"Ochilgan " + upper, "Ochilgan " + other}));
  EXPECT_TRUE(world.progressReset());
  EXPECT_EQ(world.savedFolder(), dir.path());

  // The same path in other letter case adds nothing, yet the status and folder are rewritten
  // from the list's last entry.
  world.mark();
  // Set to a different folder, so the check below shows it was rewritten from the list's last
  // entry, b.pdf in dir.
  appSettings.LastFolder = dir.file("A");
  addUtilityPDFFiles(convertFiles, {dir.file("a/x.pdf")}, "PDF tanlandi");
  EXPECT_EQ(convertFiles.size(), 2u);
  EXPECT_EQ(pdfStatus, "2 ta PDF tanlandi. PDF tanlandi");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_EQ(appSettings.LastFolder, dir.path());
  EXPECT_EQ(world.savedFolder(), dir.path());
  EXPECT_FALSE(world.progressReset()) << "nothing entered: progress kept";
  EXPECT_FALSE(world.imageResultsCleared() || world.officeResultsCleared()) << "other tools' results kept";
  // One repaint for each of the two calls, including the one that added nothing.
  EXPECT_EQ(world.window.repaints, 2);
}

TEST_F(InputLists, CaseFoldedDuplicateOfListedEntry) {
  // The listed entry differs from the new path only in letter case; no file is needed for it.
  std::string listed = dir.file("Report.pdf");
  std::string given = file("report.PDF");
  compressFiles = {listed};
  addUtilityPDFFiles(compressFiles, {given}, "Siqish darajasini tanlab jarayonni boshlang.");
  EXPECT_EQ(compressFiles, (std::vector<std::string>{listed}));
  // The status still counts the one listed entry.
  EXPECT_EQ(pdfStatus, "1 ta PDF tanlandi. Siqish darajasini tanlab jarayonni boshlang.");
}

TEST_F(InputLists, PDFSizeLimit) {
  std::string exact = file("exact.pdf", 262144000);
  std::string over = file("over.pdf", 262144001);
  // over comes first, to show that the loop goes on past an oversized PDF and still takes exact,
  // whose size equals the limit.
  addUtilityPDFFiles(compressFiles, {over, exact}, "h");
  EXPECT_EQ(compressFiles, (std::vector<std::string>{exact}));
  EXPECT_EQ(world.Infos, (std::vector<std::string>{
                           "over.pdf juda katta. Bitta PDF uchun 250 MB gacha fayl tanlang."}));
}

TEST_F(InputLists, MissingFoldersAndUnsupportedAreSkippedSilently) {
  // A folder named like a PDF passes the extension test and is dropped only by the file check.
  std::filesystem::create_directories(dir.file("folder.pdf"));
  std::string ok = file("ok.pdf");
  addUtilityPDFFiles(compressFiles, {dir.file("missing.pdf"), dir.file("folder.pdf"),
                                     file("note.txt"), ok}, "h");
  EXPECT_EQ(compressFiles, (std::vector<std::string>{ok}));
  // None of the skipped paths produces a box.
  EXPECT_TRUE(world.Infos.empty());
  EXPECT_EQ(world.history(), (std::vector<std::string>{"Ochilgan " + ok}));
}

TEST_F(InputLists, NoFolderMemoryWhenSwitchedOff) {
  appSettings.RememberLastFolder = false;
  addImageFiles({file("a.png")});
  EXPECT_EQ(appSettings.LastFolder, "");
  // With the memory switched off nothing is saved, so no settings file is created.
  EXPECT_FALSE(std::filesystem::exists(toPath(settingsPath()))) << "nothing to save";
  EXPECT_EQ(pdfStatus, "1 ta rasm tanlandi. Tartib tanlangan ketma-ketlik bo‘yicha saqlanadi.");
}

TEST_F(InputLists, ImagesStopAtTwenty) {
  const std::string full =
      "PNG2PDF xizmati bir vaqtda 20 tagacha faylni qabul qiladi. Dastur birinchi 20 ta rasmni "
      "oldi.";
  std::vector<std::string> paths;
  // Twenty-five images plus a text file placed at index 3 make 26 paths. The first 20 entries are
  // paths 0 to 2 and 4 to 20, so the list ends at paths[20].
  for (int i = 0; i < 25; ++i) paths.push_back(file("img" + std::to_string(i) + ".jpg"));
  paths.insert(paths.begin() + 3, file("skip.txt"));
  addImageFiles(paths);
  ASSERT_EQ(imageFiles.size(), 20u);
  EXPECT_EQ(imageFiles.front(), paths[0]);
  EXPECT_EQ(imageFiles.back(), paths[20]);  // the text file was skipped, not counted
  EXPECT_EQ(world.Infos, (std::vector<std::string>{full}));
  EXPECT_EQ(pdfStatus, "20 ta rasm tanlandi. Tartib tanlangan ketma-ketlik bo‘yicha saqlanadi.");
  EXPECT_EQ(world.savedFolder(), dir.path());
  EXPECT_TRUE(world.imageResultsCleared());
  EXPECT_FALSE(world.officeResultsCleared());

  // A full list takes nothing more, says so again and still drops the finished results.
  world.mark();
  addImageFiles({file("late.png")});
  EXPECT_EQ(imageFiles.size(), 20u);
  // The full list breaks the loop at once, so 0 of 1 path entered and the box appears a second
  // time.
  EXPECT_EQ(world.Infos.size(), 2u);
  EXPECT_TRUE(world.imageResultsCleared());
  EXPECT_TRUE(world.progressReset());
}

// With exactly 20 images every given path enters, so the box's condition (fewer entered than
// given) fails.
TEST_F(InputLists, NoFullListMessageWhenAllGivenEntered) {
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) paths.push_back(file("p" + std::to_string(i) + ".png"));
  addImageFiles(paths);
  EXPECT_EQ(imageFiles.size(), 20u);
  EXPECT_TRUE(world.Infos.empty());
}

TEST_F(InputLists, OfficeStatusAndResets) {
  // A .doc is rejected and the list stays empty, so no status is written. Results are still
  // dropped, progress is reset and the window repaints once.
  addOfficeFiles({file("notes.doc")});
  EXPECT_TRUE(officeFiles.empty());
  EXPECT_FALSE(world.statusWritten()) << "an empty list keeps its status";
  EXPECT_TRUE(world.officeResultsCleared());
  EXPECT_TRUE(world.progressReset());
  EXPECT_EQ(world.window.repaints, 1);

  addOfficeFiles({file("a.docx"), file("b.xlsx")});
  EXPECT_EQ(pdfStatus,
            "2 ta Office fayli tanlandi. Barchasi bitta umumiy PDFga birlashtiriladi.");
  // The status wording follows the mode as it is when the addition runs.
  officePDFMode = PDFMode::Separate;
  addOfficeFiles({file("c.pptx")});
  EXPECT_EQ(pdfStatus, "3 ta Office fayli tanlandi. Har biri alohida PDFga aylantiriladi.");
  EXPECT_FALSE(world.imageResultsCleared());
}

}  // namespace
