/*
 * Drives the merge model through its public functions and checks the globals it leaves, the status
 * text, and what the test world recorded: previews, history, boxes and repaints. The fixture
 * resets every global before each test, because the model keeps its state in process-wide
 * variables that would otherwise carry over between tests. Real PDFs are written into a temporary
 * folder. The order and files helpers print the lists compactly, so each expectation reads as a
 * sequence such as "A1 B1 A2". In the table-driven move test each step starts from the order the
 * previous step left.
 */
#include "pdf/merge_model.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "pdf/inputs_test_env.h"
#include "tests/test_env.h"
#include "tests/updated_pdf.h"

namespace {

class MergeModel : public ::testing::Test {
 protected:
  void SetUp() override {
    mergeFiles.clear();
    mergePages.clear();
    mergeView = "pages";
    mergeSelectedPage = mergeSelectedFile = mergeDragFrom = -1;
    mergeResult.clear();
    mergeResultName.clear();
  }

  // dir/<name>.pdf with the given page count.
  std::string pdf(const std::string& name, int pages) {
    return writeTestPDF(dir.file(name + ".pdf"), pages);
  }
  // "A1 A2 B1": each page as its file's name without ".pdf" and its number.
  static std::string order() {
    std::string s;
    for (const auto& p : mergePages) {
      if (!s.empty()) s += ' ';
      // Cuts the last four characters, the ".pdf" that the pdf helper always appends.
      s += p.Name.substr(0, p.Name.size() - 4) + std::to_string(p.Page);
    }
    return s;
  }
  static std::string files() {
    std::string s;
    for (const auto& f : mergeFiles) {
      if (!s.empty()) s += ' ';
      // Shows each key beside its name, since one path may be listed twice under two keys.
      s += f.Name.substr(0, f.Name.size() - 4) + "#" + std::to_string(f.Key);
    }
    return s;
  }
  // A finished result that any change must throw away.
  static void haveResult() {
    mergeResult = "%PDF-1.7 merged";
    mergeResultName = "merged.pdf";
  }

  InputsWorld world;
  TempDir dir;
};

TEST_F(MergeModel, AddingFilesAppendsAllPages) {
  haveResult();
  // A has 3 pages and B has 2, so B's first page sits at index 3 and carries key 2.
  std::string a = pdf("A", 3), b = pdf("B", 2);
  addMergePDFFiles({a, b});
  EXPECT_EQ(order(), "A1 A2 A3 B1 B2");
  EXPECT_EQ(files(), "A#1 B#2");
  EXPECT_EQ(mergeFiles[0].Path, a);
  EXPECT_EQ(mergeFiles[0].PageCount, 3);
  EXPECT_EQ(mergePages[3].FileKey, 2);
  EXPECT_EQ(mergePages[3].Path, b);
  // Both selections point at the first new item: page 0 and file 0.
  EXPECT_EQ(mergeSelectedPage, 0);
  EXPECT_EQ(mergeSelectedFile, 0);
  EXPECT_EQ(pdfStatus, "2 ta PDF, jami 5 ta sahifa. Sahifalarni kerakli tartibga joylashtiring.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_EQ(world.previews(), (std::vector<std::string>{a + " 3", b + " 2"}));
  // One history entry for each accepted path, all from a single addHistory call.
  EXPECT_EQ(world.history(), (std::vector<std::string>{"Ochilgan " + a, "Ochilgan " + b}));
  EXPECT_EQ(world.savedFolder(), dir.path());
  EXPECT_TRUE(world.progressReset());
  EXPECT_FALSE(world.imageResultsCleared() || world.officeResultsCleared()) << "the other tools' results stay";
  EXPECT_TRUE(mergeResult.empty() && mergeResultName.empty());
  EXPECT_EQ(world.window.repaints, 1);
}

TEST_F(MergeModel, InsertionPointFollowsSelectedPageInPagesViewOnly) {
  addMergePDFFiles({pdf("A", 3), pdf("B", 2)});
  // With A2 (index 1) selected, the next block goes in at index 2.
  mergeSelectedPage = 1;  // A2
  addMergePDFFiles({pdf("C", 2)});
  EXPECT_EQ(order(), "A1 A2 C1 C2 A3 B1 B2");
  EXPECT_EQ(mergeSelectedPage, 2);
  // C is selected as file index 2, which was the file count before it was added.
  EXPECT_EQ(mergeSelectedFile, 2);

  mergeView = "files";
  // In the files view the page selection does not affect placement: D's page goes last and becomes
  // selected page 7.
  mergeSelectedPage = 0;
  addMergePDFFiles({pdf("D", 1)});
  EXPECT_EQ(order(), "A1 A2 C1 C2 A3 B1 B2 D1");
  EXPECT_EQ(mergeSelectedPage, 7);
  EXPECT_EQ(mergeView, "files") << "adding does not switch the view";
}

TEST_F(MergeModel, SamePathTwiceGetsANewKey) {
  std::string a = pdf("A", 2);
  addMergePDFFiles({a});
  // The first add left page 0 selected, so the second copy's pages go in after A1. This gives A1
  // A1 A2 A2, with the middle two under key 2.
  addMergePDFFiles({a});
  EXPECT_EQ(files(), "A#1 A#2");
  EXPECT_EQ(order(), "A1 A1 A2 A2");
  EXPECT_EQ(mergePages[1].FileKey, 2);
}

TEST_F(MergeModel, KeysFollowTheLargestKey) {
  addMergePDFFiles({pdf("A", 1), pdf("B", 1)});
  mergeView = "files";
  mergeSelectedFile = 1;
  // Deleting B removes key 2, leaving 1 as the largest key, so C gets 2 again. After clearing
  // there are no keys, so D starts at 1.
  deleteMergeSelection();
  addMergePDFFiles({pdf("C", 1)});
  EXPECT_EQ(files(), "A#1 C#2") << "the key freed by deleting the newest file is given again";
  clearMergePDFs();
  addMergePDFFiles({pdf("D", 1)});
  EXPECT_EQ(files(), "D#1");
}

TEST_F(MergeModel, BadPathsAreSkippedTheRestAdded) {
  std::string bad = dir.file("bad.pdf");
  (void)writeFile(bad, "not a pdf at all");
  std::filesystem::create_directories(dir.file("folder.pdf"));
  std::string big = dir.file("big.pdf");
  (void)writeFile(big, "%PDF-1.4");
  // 262144001 is 250 × 1048576 + 1 bytes, one byte over the size the message names.
  std::filesystem::resize_file(big, 262144001);
  std::string last = dir.file("missing.pdf");
  // bad.pdf fails the header check, folder.pdf is a directory, big.pdf is too large, x.txt is not
  // a PDF name and missing.pdf does not exist. Only bad.pdf and big.pdf raise a box, and the
  // remembered folder comes from missing.pdf, the last path given.
  addMergePDFFiles({pdf("A", 1), bad, dir.file("folder.pdf"), big, dir.file("x.txt"), pdf("B", 2), last});
  EXPECT_EQ(order(), "A1 B1 B2");
  EXPECT_EQ(world.Errors, (std::vector<std::string>{
                            "bad.pdf faylini o‘qib bo‘lmadi:\nPDF sarlavhasi topilmadi"}));
  EXPECT_EQ(world.Infos, (std::vector<std::string>{
                           "big.pdf juda katta. Bitta PDF uchun 250 MB gacha fayl tanlang."}));
  EXPECT_EQ(world.savedFolder(), dir.path()) << "folder of the last path given";
  EXPECT_EQ(world.previews().size(), 2u) << "thumbnails of the accepted files only";
}

TEST_F(MergeModel, AFileWithMorePagesThanTheListTakesIsRefused) {
  std::string body = "%PDF-1.4\n";
  // 100000 "/Type/Page" entries are one more than the 99999 pages the message allows, so the
  // estimate refuses the file and only A's pages are added.
  for (int i = 0; i < 100000; ++i) body += "/Type/Page\n";
  std::string many = dir.file("many.pdf");
  ASSERT_TRUE(writeFile(many, body));
  addMergePDFFiles({pdf("A", 2), many});
  EXPECT_EQ(order(), "A1 A2");
  EXPECT_EQ(world.Errors, (std::vector<std::string>{"many.pdf faylini o‘qib bo‘lmadi:\nSahifalar soni juda ko‘p. Bitta "
                                                  "PDF uchun 99999 tagacha sahifali fayl tanlang."}));
}

TEST_F(MergeModel, NothingAcceptedOnlyRepaints) {
  haveResult();
  // A missing path is skipped silently, so the call only repaints: no status, progress reset,
  // history or preview, and the old result stays.
  addMergePDFFiles({dir.file("missing.pdf")});
  EXPECT_EQ(world.window.repaints, 1);
  EXPECT_FALSE(world.statusWritten());
  EXPECT_FALSE(world.progressReset());
  EXPECT_TRUE(world.history().empty());
  EXPECT_TRUE(world.previews().empty());
  EXPECT_FALSE(mergeResult.empty());
  // An empty list returns before the repaint, so the count stays at 1.
  addMergePDFFiles({});
  EXPECT_EQ(world.window.repaints, 1) << "an empty call does nothing at all";
}

TEST_F(MergeModel, PagesInsideObjectStreamsAreAllAdded) {
  // The test's name says this fixture keeps its pages inside object streams; all 12 must be
  // counted.
  addMergePDFFiles({sourcePath("tests/fixtures/pdf/libreoffice-12-objstm.pdf")});
  EXPECT_EQ(mergePages.size(), 12u);
}

TEST_F(MergeModel, APDFSavedAgainInPlaceAddsEachPageOnce) {
  UpdatedPDF highlighted = pdfOfPages(1);
  // The saved update defines object 3 again. The count follows the last definition of each object,
  // so H still counts one page.
  highlighted.object(3, pdfPage(4)).object(4, pdfHighlight()).save();
  std::string h = dir.file("H.pdf");
  ASSERT_TRUE(writeFile(h, highlighted.bytes()));
  addMergePDFFiles({pdf("A", 1), h});
  EXPECT_EQ(order(), "A1 H1");
  EXPECT_EQ(mergeFiles.at(1).PageCount, 1);
}

TEST_F(MergeModel, MovesInPagesView) {
  addMergePDFFiles({pdf("A", 1), pdf("B", 1), pdf("C", 1), pdf("D", 1)});
  struct Step {
    const char* what;
    std::function<void()> run;
    const char* order;
    int selected;
    const char* status;
  };
  const char* moved = "Tartib o‘zgartirildi. Tayyor bo‘lgach “Birlashtirish” tugmasini bosing.";
  const char* dragged = "Tartib sudrab ko‘chirish orqali yangilandi.";
  // haveResult runs before each step, so every row checks that a successful move drops the result.
  // "already first" and "drag onto next" (from 0 onto 1, giving index 0) change no order yet still
  // count as moves. "drag backward", from 3 onto 0, needs no shift and lands at 0.
  const Step steps[] = {
      {"right", [] { mergeSelectedPage = 0; moveMergeSelection(+1); }, "B1 A1 C1 D1", 1, moved},
      {"left", [] { moveMergeSelection(-1); }, "A1 B1 C1 D1", 0, moved},
      {"to end", [] { mergeSelectedPage = 1; moveMergeToEdge(false); }, "A1 C1 D1 B1", 3, "Tartib o‘zgartirildi."},
      {"to start", [] { moveMergeToEdge(true); }, "B1 A1 C1 D1", 0, "Tartib o‘zgartirildi."},
      {"already first", [] { moveMergeToEdge(true); }, "B1 A1 C1 D1", 0, "Tartib o‘zgartirildi."},
      {"drag onto next", [] { mergeDragFrom = 0; dragMergeSelectionTo(1); }, "B1 A1 C1 D1", 0, dragged},
      {"drag forward", [] { mergeDragFrom = 0; dragMergeSelectionTo(2); }, "A1 B1 C1 D1", 1, dragged},
      {"drag backward", [] { mergeDragFrom = 3; dragMergeSelectionTo(0); }, "D1 A1 B1 C1", 0, dragged},
  };
  for (const auto& s : steps) {
    haveResult();
    world.mark();
    s.run();
    EXPECT_EQ(order(), s.order) << s.what;
    EXPECT_EQ(mergeSelectedPage, s.selected) << s.what;
    EXPECT_EQ(pdfStatus, s.status) << s.what;
    EXPECT_EQ(pdfStatusKind, StatusKind::Normal) << s.what;
    EXPECT_FALSE(world.progressReset()) << s.what << ": only an addition resets the progress";
    EXPECT_TRUE(mergeResult.empty()) << s.what;
    // After a drag the origin follows the moved item to its new selected index.
    if (std::string(s.status) == dragged) {
      EXPECT_EQ(mergeDragFrom, s.selected) << s.what;
    }
  }
}

TEST_F(MergeModel, InvalidStartsChangeNothing) {
  addMergePDFFiles({pdf("A", 2), pdf("B", 1)});
  struct Case {
    const char* what;
    const char* view;
    int page, file, drag;
    std::function<void()> run;
  };
  // Each case sets the view, both selections and the drag origin, then expects the lists, repaint
  // count, status and result to be untouched. "selection past end" uses file index 2 with two
  // files, and "drag outside" targets index 3 with three pages. The last case drags from index 2,
  // which is valid among the pages but not among the two files of the files view it runs in.
  const Case cases[] = {
      {"left on first", "pages", 0, 0, -1, [] { moveMergeSelection(-1); }},
      {"right on last", "pages", 2, 0, -1, [] { moveMergeSelection(+1); }},
      {"move, none selected", "pages", -1, 0, -1, [] { moveMergeSelection(+1); }},
      {"edge, none selected", "files", 0, -1, -1, [] { moveMergeToEdge(true); }},
      {"selection past end", "files", 0, 2, -1, [] { moveMergeToEdge(false); }},
      {"delete, none selected", "pages", -1, 0, -1, [] { deleteMergeSelection(); }},
      {"drag, no drag", "pages", 0, 0, -1, [] { dragMergeSelectionTo(1); }},
      {"drag onto itself", "pages", 0, 0, 1, [] { dragMergeSelectionTo(1); }},
      {"drag outside", "pages", 0, 0, 1, [] { dragMergeSelectionTo(3); }},
      {"drag from other view's index", "files", 0, 0, 2, [] { dragMergeSelectionTo(0); }},
  };
  for (const auto& c : cases) {
    mergeView = c.view;
    mergeSelectedPage = c.page;
    mergeSelectedFile = c.file;
    mergeDragFrom = c.drag;
    haveResult();
    world.mark();
    int before = world.window.repaints;
    c.run();
    EXPECT_EQ(order(), "A1 A2 B1") << c.what;
    EXPECT_EQ(files(), "A#1 B#2") << c.what;
    EXPECT_EQ(world.window.repaints, before) << c.what;
    EXPECT_FALSE(world.statusWritten()) << c.what;
    EXPECT_FALSE(mergeResult.empty()) << c.what;
  }
}

TEST_F(MergeModel, FilesViewReorderRegroupsPages) {
  addMergePDFFiles({pdf("A", 2), pdf("B", 1)});
  mergeSelectedPage = 2;
  moveMergeSelection(-1);
  // Moving B1 left in the pages view gives A1 B1 A2, which splits A's pages.
  ASSERT_EQ(order(), "A1 B1 A2");
  mergeView = "files";
  mergeSelectedFile = 1;
  // Moving B to the start in the files view regroups the pages by file order: B1, then A1 A2.
  moveMergeToEdge(true);
  EXPECT_EQ(order(), "B1 A1 A2");
  EXPECT_EQ(files(), "B#2 A#1");
  EXPECT_EQ(mergeSelectedFile, 0);
  EXPECT_EQ(mergeSelectedPage, 1) << "regrouping leaves the page selection";

  // A file's own page order survives the regrouping.
  mergeView = "pages";
  mergeSelectedPage = 2;
  moveMergeSelection(-1);
  ASSERT_EQ(order(), "B1 A2 A1");
  mergeView = "files";
  mergeSelectedFile = 0;
  mergeDragFrom = 0;
  // Dragging file 0 onto file 1 maps to index 0, so the file order is unchanged. The regroup still
  // runs and keeps A's pages as A2 A1.
  dragMergeSelectionTo(1);  // onto the next card: no change of file order
  EXPECT_EQ(order(), "B1 A2 A1");
  // The drag left file 0 selected; moving it right puts A first, and A's pages follow in their own
  // order, A2 A1.
  moveMergeSelection(+1);
  EXPECT_EQ(order(), "A2 A1 B1");
}

TEST_F(MergeModel, DeletingPages) {
  addMergePDFFiles({pdf("A", 5)});
  mergeSelectedPage = 4;
  deleteMergeSelection();
  // Deleting the last of five pages clamps the selection from 4 to 3.
  EXPECT_EQ(mergeSelectedPage, 3);
  EXPECT_EQ(pdfStatus, "1 ta PDF, 4 ta sahifa qoldi.");
  mergeSelectedPage = 2;
  deleteMergeSelection();
  EXPECT_EQ(order(), "A1 A2 A4");
  // Deleting A3 at index 2 leaves the selection at 2, which is now A4.
  EXPECT_EQ(mergeSelectedPage, 2);
  for (int i = 0; i < 3; ++i) {
    mergeSelectedPage = 0;
    deleteMergeSelection();
  }
  // Three deletes at index 0 empty the list, so the selection becomes -1.
  EXPECT_EQ(mergeSelectedPage, -1);
  EXPECT_EQ(files(), "A#1") << "a file without pages stays";
  EXPECT_EQ(pdfStatus, "1 ta PDF, 0 ta sahifa qoldi.");
}

TEST_F(MergeModel, DeletingFiles) {
  addMergePDFFiles({pdf("A", 2), pdf("B", 1), pdf("C", 2)});
  // Interleave: A1 B1 C1 A2 C2.
  mergeSelectedPage = 2;
  // Pages start as A1 A2 B1 C1 C2. Dragging B1 from 2 onto 1 gives A1 B1 A2 C1 C2, then dragging
  // C1 from 3 onto 2 gives A1 B1 C1 A2 C2.
  mergeDragFrom = 2;
  dragMergeSelectionTo(1);
  mergeSelectedPage = 4;
  mergeDragFrom = 3;
  dragMergeSelectionTo(2);
  ASSERT_EQ(order(), "A1 B1 C1 A2 C2");

  haveResult();
  mergeView = "files";
  mergeSelectedFile = 1;
  mergeSelectedPage = 4;
  // Deleting B drops only B1. The file selection stays at 1, now C, and page selection 4 is
  // clamped to 3 of the four pages left.
  deleteMergeSelection();
  EXPECT_EQ(order(), "A1 C1 A2 C2") << "the other pages keep their order";
  EXPECT_EQ(files(), "A#1 C#3");
  EXPECT_EQ(mergeSelectedFile, 1);
  EXPECT_EQ(mergeSelectedPage, 3);
  EXPECT_EQ(pdfStatus, "2 ta PDF, 4 ta sahifa qoldi.");
  EXPECT_TRUE(mergeResult.empty());

  // Deleting C next leaves A1 A2; the file selection clamps to 0 and the page selection from 3 to
  // 1.
  deleteMergeSelection();
  EXPECT_EQ(order(), "A1 A2");
  EXPECT_EQ(mergeSelectedFile, 0);
  EXPECT_EQ(mergeSelectedPage, 1);

  // A file whose pages were all deleted in the pages view goes without taking a page.
  mergeView = "pages";
  for (int i = 0; i < 2; ++i) {
    mergeSelectedPage = 0;
    deleteMergeSelection();
  }
  mergeView = "files";
  mergeSelectedFile = 0;
  // A has no pages left, so only the file goes and both selections become -1.
  deleteMergeSelection();
  EXPECT_EQ(mergeSelectedFile, -1);
  EXPECT_EQ(mergeSelectedPage, -1);
  EXPECT_EQ(pdfStatus, "0 ta PDF, 0 ta sahifa qoldi.");
}

TEST_F(MergeModel, ClearingKeepsViewAndDrag) {
  addMergePDFFiles({pdf("A", 2)});
  haveResult();
  mergeView = "files";
  mergeDragFrom = 1;
  world.mark();
  clearMergePDFs();
  EXPECT_TRUE(mergeFiles.empty() && mergePages.empty() && mergeResult.empty() &&
              mergeResultName.empty());
  EXPECT_EQ(mergeSelectedPage, -1);
  EXPECT_EQ(mergeSelectedFile, -1);
  EXPECT_EQ(mergeView, "files");
  // The drag origin 1 survives even though both lists are now empty.
  EXPECT_EQ(mergeDragFrom, 1);
  EXPECT_EQ(pdfStatus, "Birlashtirish uchun kamida bitta PDF faylini tanlang.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Normal);
  EXPECT_TRUE(world.progressReset());
}

}  // namespace
