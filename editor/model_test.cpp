// The editor's operations with the clock and the prompt and boxes passed in, and the page
// analysis and thumbnails run by the test over doubles of the text layer and PowerShell:
// opening and its refusals, the style a block gives, the edit list, zoom, wheel, pages, hover,
// the canvas click with both double-click rules and the waiting click.
#include "editor/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/shared/settings_test_env.h"
#include "core/shared/window_state.h"
#include "tests/analysis_world.h"
#include "editor/geometry.h"
#include "pdf/previews.h"
#include "tests/fake_window.h"
#include "tests/test_env.h"
#include "tests/text_pdf.h"
#include "tests/updated_pdf.h"

using namespace std::chrono_literals;

namespace {

pdfEditorTextBlock block(std::string text, double x, double y, double w, double h) {
  pdfEditorTextBlock b;
  b.Text = std::move(text);
  b.X = x;
  b.Y = y;
  b.W = w;
  b.H = h;
  b.Font = "Times";
  b.FontSize = 12;
  b.Color = "#112233";
  return b;
}

class Editor : public SettingsFolderTest {
 protected:
  FakeWindow window;
  std::vector<std::pair<std::string, unsigned>> boxes;
  int boxAnswer = 1;  // OK; a question gets "no"
  std::vector<PromptRequest> prompts;
  std::function<PromptResult(const PromptRequest&)> answer = [](const PromptRequest&) { return PromptResult{}; };
  std::optional<ScopedDialogSeam> dialogs;
  EditorClock::time_point clock{std::chrono::hours(1)};
  // The text layer of each page as the analysis finds it; the page pictures are never made, so
  // every page may be analysed again.
  std::map<int, std::vector<pdfEditorTextBlock>> pageBlocks;
  AnalysisWorld world;
  std::vector<std::pair<std::string, int>>& analyses = world.layerAsked;  // the analyses run
  std::vector<std::pair<std::string, int>> previews;  // the thumbnail renders run
  PreviewEnv savedPreviews = previewEnv();
  TempDir files;
  std::string letter = files.file("letter-a4-2.pdf");  // a copy: its thumbnails are its own

  void SetUp() override {
    SettingsFolderTest::SetUp();
    std::filesystem::copy_file(toPath(sourcePath("tests/fixtures/pdf/letter-a4-2.pdf")), toPath(letter));
    world.layerOf = [this](const std::string&, int page) -> Result<std::vector<pdfEditorTextBlock>> {
      return pageBlocks[page];
    };
    world.bitmapScript.kind = ScriptDouble::Fail;
    previewEnv().renderLocal = [this](const std::string& pdf, const std::string&, int pages) -> Status {
      previews.emplace_back(pdf, pages);
      return fail("no renderer in tests");
    };
    previewEnv().renderILove = [](const std::string&, int, const std::string&)
        -> Result<std::map<int, PreviewBitmap>> { return fail("no renderer in tests"); };
    previewEnv().tempDir = files.path();
    DialogSeam seam;
    seam.messageBox = [this](const MessageBoxRequest& r) {
      boxes.emplace_back(r.text, r.flags);
      return boxAnswer;
    };
    seam.prompt = [this](const PromptRequest& r) {
      prompts.push_back(r);
      return answer(r);
    };
    dialogs.emplace(seam);
    editorEnv().now = [this] { return clock; };
    editorPath.clear();
    editorPage = 1;
    editorOps.clear();
    editorSelectedBlock = editorHoverBlock = -1;
    editorPromptOpen = false;
    currentPage = Page::PDF;
    pdfTool = PDFTool::Edit;
    pdfBusy = false;
    // The view's last paint: a Letter page 612 × 792 pixels inside a larger canvas.
    editorCanvasRect = {0, 0, 1000, 1000};
    editorPageRect = {100, 100, 612, 792};
  }
  void TearDown() override {
    editorEnv() = {};
    previewEnv() = savedPreviews;
    editorPath.clear();
    editorPageRect = editorCanvasRect = {};
    dialogs.reset();
    SettingsFolderTest::TearDown();
  }

  // Opens the PDF; its thumbnails and the analysis of page 1 have run (with pageBlocks[1]).
  void open(const std::string& path = {}) {
    setEditorPDF(path.empty() ? letter : path);
    ASSERT_EQ(editorPath, path.empty() ? letter : path);
    finishAnalyses();
    analyses.clear();
    window.takePosted();
  }
  // Runs the analyses (and thumbnail renders) asked for so far.
  void finishAnalyses() { window.runBackgroundTasks(); }
  // Analyses the shown PDF's page again, as after an edit elsewhere changed what it holds.
  void analyseAgain(int page) {
    const auto asked = analyses;
    queueEditorPageAnalysis(editorPath, page);
    finishAnalyses();
    analyses = asked;
  }
  // Answers the prompt with text (saved).
  void typeInto(std::string text) {
    answer = [text](const PromptRequest&) { return PromptResult{{text}, true}; };
  }
  // The screen centre of block i of page 1.
  Point centre(int i) {
    const Rect r = textBlockScreenRect(editorPageRect, pageBlocks[editorPage][size_t(i)]);
    return {r.X + r.W / 2, r.Y + r.H / 2};
  }
  void click(Point p, std::chrono::milliseconds after = 0ms) {
    clock += after;
    editorCanvasClick(p.X, p.Y);
  }
  size_t postedRenderDone() {
    size_t n = 0;
    for (const auto& [m, w] : window.takePosted()) n += m == msgRenderDone;
    return n;
  }
};

// --- Opening ---

TEST_F(Editor, OpeningRefusesWhatItCannotEdit) {
  TempDir dir;
  const std::string txt = dir.file("a.txt");
  ASSERT_TRUE(writeFile(txt, "x"));
  setEditorPDF(txt);
  setEditorPDF(dir.file("missing.pdf"));
  const std::string big = dir.file("big.PDF");
  ASSERT_TRUE(writeFile(big, ""));
  std::filesystem::resize_file(toPath(big), 52428801);
  setEditorPDF(big);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], (std::pair<std::string, unsigned>{"PDF faylini tanlang.", mbIconInformation | mbTopmost}));
  EXPECT_EQ(boxes[1].first.rfind("Faylni o‘qib bo‘lmadi:\n", 0), 0u) << boxes[1].first;
  EXPECT_GT(boxes[1].first.size(), std::string("Faylni o‘qib bo‘lmadi:\n").size());
  EXPECT_EQ(boxes[1].second, mbIconError | mbTopmost);
  EXPECT_EQ(boxes[2].first, "PDF tahrirlash uchun fayl 50 MB dan katta bo‘lmasligi kerak.");
  EXPECT_TRUE(editorPath.empty());
  finishAnalyses();
  EXPECT_TRUE(analyses.empty());
  EXPECT_TRUE(proSettings.History.empty());

  // Exactly 50 MiB opens; a count that cannot be estimated gives one page.
  std::filesystem::resize_file(toPath(big), 52428800);
  boxes.clear();
  setEditorPDF(big);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(editorPath, big);
  EXPECT_EQ(editorPageCount, 1);
}

TEST_F(Editor, OpeningResetsEverythingAndQueuesPageOne) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02), block("b", 0.1, 0.5, 0.3, 0.02)};
  open();
  typeInto("yangi");
  editEditorTextBlock(1);
  editorPage = 2;
  editorZoom = 2;
  editorPanX = editorPanY = 30;
  editorHoverBlock = 1;
  editorResult = "%PDF";
  editorResultName = "x.pdf";
  editorPendingClickX = 5;
  editorOpenAfterAnalysis = true;
  editorLastClickBlock = 1;
  editorLastClickTime = clock;
  pdfProgress = 50;
  pdfStep = 2;

  boxAnswer = answerYes;
  open();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, mbYesNoQuestion);
  boxes.clear();
  EXPECT_EQ(editorPageCount, 2);
  EXPECT_EQ(editorPage, 1);
  EXPECT_EQ(editorZoom, 1.0);
  EXPECT_EQ(editorPanX, 0);
  EXPECT_EQ(editorPanY, 0);
  EXPECT_EQ(editorHoverBlock, -1);
  EXPECT_EQ(editorSelectedBlock, -1);
  EXPECT_TRUE(editorOps.empty());
  EXPECT_TRUE(editorResult.empty());
  EXPECT_TRUE(editorResultName.empty());
  EXPECT_EQ(editorFont, "Liberation Serif");
  EXPECT_EQ(editorFontSize, 14);
  EXPECT_EQ(editorColor, "#000000");
  EXPECT_FALSE(editorBold || editorItalic);
  EXPECT_EQ(editorLastClickBlock, -1);
  EXPECT_FALSE(editorLastClickTime);
  EXPECT_EQ(editorPendingClickX, 0);
  EXPECT_FALSE(editorOpenAfterAnalysis);
  EXPECT_EQ(pdfProgress, 0);
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_EQ(pdfStatus, "letter-a4-2.pdf ochildi. 2 sahifa. Matn ustiga bir marta bosing - tanlash, ikki marta "
                       "bosing - tahrirlash.");
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History[0].Action, "Ochilgan");
  EXPECT_EQ(previews.back(), (std::pair<std::string, int>{letter, 2}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Editor, OpeningAnotherPDFAsksBeforeDroppingTheEdits) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02), block("b", 0.1, 0.5, 0.3, 0.02)};
  TempDir dir;
  const std::string other = dir.file("boshqa.pdf");
  ASSERT_TRUE(writeFile(other, textPDF({{{72, 700, 12, "boshqa"}}, {{72, 700, 12, "ikki"}}, {{72, 700, 12, "uch"}}})));
  struct Case {
    const char* what;
    int edits;
    bool result;  // an applied result waiting to be saved
    bool yes;
    const char* question;  // empty: none asked
    bool saved = false;    // the result has been saved already
  };
  const Case cases[] = {
      {"no edits", 0, false, false, ""},
      {"no edits, answered yes", 0, false, true, ""},
      {"one edit, no", 1, false, false, "Boshqa PDF ochilsa, joriy PDFdagi 1 ta o‘zgarish yo‘qoladi.\n\nDavom etilsinmi?"},
      {"two edits, yes", 2, false, true, "Boshqa PDF ochilsa, joriy PDFdagi 2 ta o‘zgarish yo‘qoladi.\n\nDavom etilsinmi?"},
      {"a result, no", 2, true, false,
       "Boshqa PDF ochilsa, joriy PDFdagi 2 ta o‘zgarish va tahrirlangan PDF natijasi yo‘qoladi.\n\nDavom etilsinmi?"},
      {"a result, yes", 1, true, true,
       "Boshqa PDF ochilsa, joriy PDFdagi 1 ta o‘zgarish va tahrirlangan PDF natijasi yo‘qoladi.\n\nDavom etilsinmi?"},
      {"a saved result alone", 0, true, false, "", true},
      {"a saved result and an edit, no", 1, true, false,
       "Boshqa PDF ochilsa, joriy PDFdagi 1 ta o‘zgarish yo‘qoladi.\n\nDavom etilsinmi?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editorOps.clear();
    editorResult.clear();
    open();
    for (int i = 0; i < c.edits; ++i) {
      typeInto("yangi " + std::to_string(i));
      editEditorTextBlock(i);
    }
    if (c.result) {
      editorResult = "%PDF-edited";
      editorResultName = "letter_tahrirlangan.pdf";
    }
    editorResultSaved = c.saved;
    editorPage = 2;
    const auto opsBefore = editorOps;
    const std::string statusBefore = pdfStatus;
    const size_t historyBefore = proSettings.History.size();
    boxes.clear();
    boxAnswer = c.yes ? answerYes : 7;  // IDNO

    setEditorPDF(other);
    finishAnalyses();
    if (*c.question) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], (std::pair<std::string, unsigned>{c.question, mbYesNoQuestion}));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    if (!*c.question || c.yes) {
      EXPECT_EQ(editorPath, other);
      EXPECT_EQ(editorPageCount, 3);
      EXPECT_EQ(editorPage, 1);
      EXPECT_TRUE(editorOps.empty());
      EXPECT_TRUE(editorResult.empty());
      EXPECT_EQ(analyses.back(), (std::pair<std::string, int>{other, 1}));
    } else {
      // "No": the open PDF, its page, its edits and its result as they were; nothing queued.
      EXPECT_EQ(editorPath, letter);
      EXPECT_EQ(editorPage, 2);
      EXPECT_EQ(editorOps.size(), opsBefore.size());
      for (size_t i = 0; i < opsBefore.size() && i < editorOps.size(); ++i) EXPECT_EQ(editorOps[i].Text, opsBefore[i].Text);
      EXPECT_EQ(editorResult, c.result ? "%PDF-edited" : "");
      EXPECT_EQ(pdfStatus, statusBefore);
      EXPECT_EQ(proSettings.History.size(), historyBefore);
      EXPECT_TRUE(analyses.empty());
    }
    analyses.clear();
  }
  editorResultSaved = false;
}

TEST_F(Editor, APDFSavedAgainInPlaceOffersItsOwnPages) {
  TempDir dir;
  const std::string path = dir.file("belgilangan.pdf");
  UpdatedPDF highlighted = pdfOfPages(1);
  highlighted.object(3, pdfPage(4)).object(4, pdfHighlight()).save();
  ASSERT_TRUE(writeFile(path, highlighted.bytes()));
  open(path);
  EXPECT_EQ(editorPageCount, 1);
}

TEST_F(Editor, ManyPagesWarnThenOpen) {
  TempDir dir;
  const std::string path = dir.file("kitob.pdf");
  ASSERT_TRUE(writeFile(path, textPDF(std::vector<std::vector<PDFTextLine>>(201, {{72, 700, 12, "sahifa"}}))));
  setEditorPDF(path);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Sejda bepul PDF editorida 200 sahifagacha hujjat tavsiya etiladi.");
  EXPECT_EQ(editorPath, path);
  EXPECT_EQ(editorPageCount, 201);
  finishAnalyses();
  EXPECT_EQ(analyses, (std::vector<std::pair<std::string, int>>{{path, 1}}));
}

// --- Style ---

TEST(EditorStyle, TakenFromABlock) {
  const EditorStyle current{"Liberation Serif", 14, "#000000", false, false};
  struct Case {
    const char* name;
    double size, h;
    std::string font, color;
    bool bold, italic;
    EditorStyle want;
  };
  const Case cases[] = {
      {"own size, font, colour, flags", 11.5, 0.02, "Arial", "#A1b2C3", true, true, {"Arial", 11.5, "#A1b2C3", true, true}},
      {"OCR block: size from its height", 0, 0.02, "", "", false, false, {"Liberation Serif", 10.78, "#000000", false, false}},
      {"negative size", -3, 0.02, "  ", "red", false, true, {"Liberation Serif", 10.78, "#000000", false, true}},
      {"raised to 6", 3, 0.02, "Times", "#000", false, false, {"Times", 6, "#000000", false, false}},
      {"lowered to 96", 120, 0.02, "Times", "#1234567", false, false, {"Times", 96, "#000000", false, false}},
      {"two decimals, half away from zero", 11.125, 0.02, "Times", "#ffffff", false, false, {"Times", 11.13, "#ffffff", false, false}},
      {"font kept as it stands", 12, 0.02, " Times ", "", false, false, {" Times ", 12, "#000000", false, false}},
  };
  for (const Case& c : cases) {
    pdfEditorTextBlock b;
    b.FontSize = c.size;
    b.H = c.h;
    b.Font = c.font;
    b.Color = c.color;
    b.Bold = c.bold;
    b.Italic = c.italic;
    EXPECT_EQ(editorStyleFromBlock(b, 842, current), c.want) << c.name;
  }
}

// --- Selecting, editing, deleting ---

TEST_F(Editor, SelectTakesTheStyle) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02)};
  pageBlocks[1][0].Bold = true;
  open();
  selectEditorTextBlock(1);  // outside the list: nothing
  EXPECT_EQ(editorSelectedBlock, -1);
  selectEditorTextBlock(0);
  EXPECT_EQ(editorSelectedBlock, 0);
  EXPECT_EQ(editorFont, "Times");
  EXPECT_EQ(editorFontSize, 12);
  EXPECT_EQ(editorColor, "#112233");
  EXPECT_TRUE(editorBold);
  EXPECT_EQ(pdfStatusKind, StatusKind::Normal);
  EXPECT_EQ(pdfStatus, "Matn tanlandi. Shrift va o‘lcham matn qatorining o‘ziga mos ravishda avtomatik aniqlanadi. "
                       "Ikki marta bosish - tahrirlash.");
}

TEST_F(Editor, EditsAreUpsertedByPageAndBlock) {
  pageBlocks[1] = {block("Alpha", 0.1, 0.1, 0.5, 0.02), block("Beta", 0.25, 0.5, 0.25, 0.025)};
  open();
  typeInto("Alfa");
  editEditorTextBlock(0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].title, "Matnni tahrirlash");
  EXPECT_EQ(prompts[0].labels, std::vector<std::string>{"Matn (bo‘sh qoldirilsa o‘chiriladi)"});
  EXPECT_EQ(prompts[0].values, std::vector<std::string>{"Alpha"});
  ASSERT_EQ(editorOps.size(), 1u);
  pdfEditorOperation want;
  want.Kind = "replace";
  want.Page = 1;
  want.Text = "Alfa";
  want.OriginalText = "Alpha";
  want.Font = "Times";
  want.FontSize = 12;
  want.Color = "#112233";
  want.Align = "left";
  want.SourceBlock = 0;
  want.X = 0.1 * 612;
  want.Y = 0.1 * 792;
  want.Width = 0.5 * 612;
  want.Height = 0.02 * 792;
  EXPECT_EQ(editorOps[0], want);
  EXPECT_EQ(editorSelectedBlock, 0);
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_EQ(pdfStatus, "1-sahifadagi matn tahrirlandi. Shrift va hajm avtomatik moslandi.");

  typeInto("Veta");
  editEditorTextBlock(1);
  editorResult = "%PDF";
  typeInto("Alif");
  editEditorTextBlock(0);  // A, B, A again: A is overwritten in place
  EXPECT_TRUE(editorResult.empty());
  EXPECT_EQ(prompts.back().values, std::vector<std::string>{"Alpha"});  // the text as found, again
  ASSERT_EQ(editorOps.size(), 2u);
  EXPECT_EQ(editorOps[0].Text, "Alif");
  EXPECT_EQ(editorOps[1].Text, "Veta");
  EXPECT_TRUE(undoEditorOperation());
  ASSERT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorOps[0].Text, "Alif");
  EXPECT_EQ(pdfStatus, "Oxirgi tahrir bekor qilindi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);  // the kind stays

  // Spaces only: reported as a deletion, recorded as typed.
  typeInto("   ");
  editEditorTextBlock(1);
  EXPECT_EQ(editorOps.back().Text, "   ");
  EXPECT_EQ(pdfStatus, "1-sahifadagi matn o‘chirish uchun belgilandi.");

  // Cancelled: nothing recorded.
  answer = [](const PromptRequest&) { return PromptResult{}; };
  const auto before = editorOps;
  editEditorTextBlock(0);
  EXPECT_EQ(editorOps, before);
  // Outside the list: no prompt.
  const size_t asked = prompts.size();
  editEditorTextBlock(2);
  EXPECT_EQ(prompts.size(), asked);
}

TEST_F(Editor, DeleteUsesTheCurrentStyle) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02)};
  open();
  deleteSelectedEditorBlock();  // no selection
  EXPECT_TRUE(editorOps.empty());
  editorSelectedBlock = 0;  // selected without taking its style (as after a new analysis)
  editorResult = "%PDF";
  deleteSelectedEditorBlock();
  ASSERT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorOps[0].Text, "");
  EXPECT_EQ(editorOps[0].OriginalText, "a");
  EXPECT_EQ(editorOps[0].Font, "Liberation Serif");
  EXPECT_EQ(editorOps[0].FontSize, 14);
  EXPECT_TRUE(editorResult.empty());
  EXPECT_EQ(editorSelectedBlock, 0);
  EXPECT_EQ(pdfStatus, "Tanlangan matn o‘chirish uchun belgilandi.");
  EXPECT_TRUE(prompts.empty());
  deleteSelectedEditorBlock();
  EXPECT_EQ(editorOps.size(), 1u);
}

TEST_F(Editor, UndoClearAndCtrlZ) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02), block("b", 0.1, 0.5, 0.3, 0.02)};
  open();
  pdfStatus = "x";
  EXPECT_FALSE(undoEditorOperation());
  EXPECT_FALSE(clearEditorOperations());
  EXPECT_FALSE(editorUndoShortcut());
  EXPECT_EQ(pdfStatus, "x");
  typeInto("1");
  editEditorTextBlock(0);
  editEditorTextBlock(1);
  pdfStatus = "x";
  editorResult = "%PDF";
  // Ctrl+Z only on the edit tool of the PDF page without a job.
  const std::tuple<Page, PDFTool, bool> elsewhere[] = {
      {Page::Home, PDFTool::Edit, false}, {Page::PDF, PDFTool::Merge, false}, {Page::PDF, PDFTool::Edit, true}};
  for (auto [page, tool, busy] : elsewhere) {
    currentPage = page;
    pdfTool = tool;
    pdfBusy = busy;
    EXPECT_FALSE(editorUndoShortcut()) << codeOf(page) << " " << codeOf(tool) << " " << busy;
  }
  currentPage = Page::PDF;
  pdfTool = PDFTool::Edit;
  pdfBusy = false;
  EXPECT_TRUE(editorUndoShortcut());
  EXPECT_EQ(editorOps.size(), 1u);
  EXPECT_TRUE(editorResult.empty());
  EXPECT_EQ(pdfStatus, "x");  // the status line stays
  typeInto("2");
  editEditorTextBlock(1);
  pdfProgress = 100;
  pdfStep = 3;
  pdfStatusKind = StatusKind::Info;
  EXPECT_TRUE(clearEditorOperations());
  EXPECT_TRUE(editorOps.empty());
  EXPECT_EQ(editorSelectedBlock, -1);
  EXPECT_EQ(pdfProgress, 0);
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfStatus, "Barcha tahrir amallari tozalandi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Info);
}

// --- Zoom, wheel, pages, hover ---

TEST_F(Editor, ZoomAndWheel) {
  open();
  setEditorZoom(editorZoom - editorZoomStep);
  EXPECT_DOUBLE_EQ(editorZoom, 0.85);
  setEditorZoom(editorZoom - editorZoomStep);
  EXPECT_DOUBLE_EQ(editorZoom, 0.75);
  setEditorZoom(3.2);
  EXPECT_DOUBLE_EQ(editorZoom, 3.0);
  setEditorZoom(editorZoom + editorZoomStep);
  EXPECT_DOUBLE_EQ(editorZoom, 3.0);
  editorPanX = editorPanY = 40;
  setEditorZoom(1.0004);
  EXPECT_EQ(editorPanX, 0);
  EXPECT_EQ(editorPanY, 0);

  EXPECT_TRUE(editorWheel(500, 500, 60, false));  // under one notch: no pan
  EXPECT_EQ(editorPanY, 0);
  EXPECT_TRUE(editorWheel(500, 500, 240, false));
  EXPECT_EQ(editorPanY, 144);
  EXPECT_TRUE(editorWheel(500, 500, -120, false));
  EXPECT_EQ(editorPanY, 72);
  setEditorZoom(1.5);
  EXPECT_TRUE(editorWheel(500, 500, 0, true));  // Ctrl with 0 zooms out
  EXPECT_DOUBLE_EQ(editorZoom, 1.35);
  EXPECT_TRUE(editorWheel(500, 500, 960, true));  // one step whatever the delta
  EXPECT_DOUBLE_EQ(editorZoom, 1.5);
  EXPECT_FALSE(editorWheel(1500, 500, 120, true));  // outside the canvas
  pdfBusy = true;
  EXPECT_FALSE(editorWheel(500, 500, 120, true));
  pdfBusy = false;
  pdfTool = PDFTool::Merge;
  EXPECT_FALSE(editorWheel(500, 500, 120, true));
  EXPECT_DOUBLE_EQ(editorZoom, 1.5);
}

TEST_F(Editor, PagesKeepTheEditsAndAWaitingClick) {
  open();
  showPrevEditorPage();
  EXPECT_EQ(editorPage, 1);
  finishAnalyses();
  EXPECT_TRUE(analyses.empty());
  editorZoom = 2;
  editorPanX = 10;
  editorSelectedBlock = editorHoverBlock = 0;
  editorPendingClickX = editorPendingClickY = 300;
  editorOps.push_back({});
  const size_t repaints = window.repaints;
  showNextEditorPage();
  EXPECT_EQ(editorPage, 2);
  EXPECT_EQ(editorZoom, 1.0);
  EXPECT_EQ(editorPanX, 0);
  EXPECT_EQ(editorSelectedBlock, -1);
  EXPECT_EQ(editorHoverBlock, -1);
  EXPECT_EQ(editorPendingClickX, 300);
  EXPECT_EQ(editorOps.size(), 1u);
  finishAnalyses();
  EXPECT_EQ(analyses, (std::vector<std::pair<std::string, int>>{{letter, 2}}));
  showNextEditorPage();  // the last page: only a repaint
  EXPECT_EQ(editorPage, 2);
  finishAnalyses();
  EXPECT_EQ(analyses.size(), 1u);
  EXPECT_EQ(window.repaints, repaints + 2);
}

TEST_F(Editor, HoverRepaintsOnChange) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02)};
  editorMouseMove(centre(0).X, centre(0).Y);  // no PDF open
  EXPECT_EQ(editorHoverBlock, -1);
  open();
  const size_t repaints = window.repaints;
  editorMouseMove(centre(0).X, centre(0).Y);
  EXPECT_EQ(editorHoverBlock, 0);
  editorMouseMove(centre(0).X + 1, centre(0).Y);
  EXPECT_EQ(window.repaints, repaints + 1);
  editorMouseMove(900, 900);
  EXPECT_EQ(editorHoverBlock, -1);
  EXPECT_EQ(window.repaints, repaints + 2);
  pdfBusy = true;
  editorMouseMove(centre(0).X, centre(0).Y);
  EXPECT_EQ(editorHoverBlock, -1);
}

// --- The canvas click ---

TEST_F(Editor, ClicksOnAnAnalysedPage) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02), block("b", 0.1, 0.5, 0.3, 0.02)};
  open();
  typeInto("yangi");
  click(centre(0));
  EXPECT_EQ(editorSelectedBlock, 0);
  click(centre(0), 551ms);  // too late: selects again
  EXPECT_TRUE(prompts.empty());
  click(centre(1), 100ms);  // another block
  EXPECT_TRUE(prompts.empty());
  click(centre(1), 550ms);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorLastClickBlock, -1);
  EXPECT_FALSE(editorLastClickTime);
  click(centre(1), 10ms);  // a third click starts over
  EXPECT_EQ(prompts.size(), 1u);

  // A blank spot: the selection goes, the hint says where to click.
  click({950, 950}, 10ms);
  EXPECT_EQ(editorSelectedBlock, -1);
  EXPECT_EQ(pdfStatusKind, StatusKind::Normal);
  EXPECT_EQ(pdfStatus, "Bu nuqtada matn aniqlanmadi. Matnning o‘ziga yoki qatoriga yaqinroq bosing.");
  finishAnalyses();
  EXPECT_TRUE(analyses.empty());
  EXPECT_EQ(editorPendingClickX, 0);
}

TEST_F(Editor, ADoubleClickWaitsForTheAnalysis) {
  open();
  click({300, 200});
  finishAnalyses();  // the first click's analysis finds no text either
  click({314, 186}, 650ms);  // within 650 ms and 14 pixels
  EXPECT_EQ(editorPendingClickX, 314);
  EXPECT_TRUE(editorOpenAfterAnalysis);
  EXPECT_EQ(pdfStatusKind, StatusKind::Working);
  EXPECT_EQ(pdfStatus,
            "PDF.js matn qatlamini tayyorlamoqda. Tayyor bo‘lishi bilan tahrirlash oynasi avtomatik ochiladi.");

  editorRenderDone();  // nothing known yet: the click waits
  EXPECT_EQ(editorPendingClickX, 314);
  // The analysis ends with a block under the second click: selected, and the prompt opens.
  pageBlocks[1] = {block("topildi", 0.3, 0.1, 0.2, 0.02)};  // 283..405 × 179..195
  finishAnalyses();
  EXPECT_EQ(analyses, (std::vector<std::pair<std::string, int>>{{letter, 1}, {letter, 1}}));
  typeInto("yangi");
  editorRenderDone();
  EXPECT_EQ(editorSelectedBlock, 0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorPendingClickX, 0);
  EXPECT_FALSE(editorOpenAfterAnalysis);
}

TEST_F(Editor, DoubleClickRulesBeforeTheTextIsKnown) {
  open();
  struct Case {
    const char* name;
    std::chrono::milliseconds after;
    int32_t dx, dy;
    bool twice;
  };
  const Case cases[] = {
      {"at the limits", 650ms, 14, -14, true},
      {"651 ms", 651ms, 0, 0, false},
      {"15 pixels across", 100ms, 15, 0, false},
      {"15 pixels down", 100ms, 0, -15, false},
  };
  for (const Case& c : cases) {
    click({400, 400}, 10s);
    click({400 + c.dx, 400 + c.dy}, c.after);
    EXPECT_EQ(editorOpenAfterAnalysis, c.twice) << c.name;
  }
  // A single click only selects once the blocks come.
  click({400, 400}, 10s);
  EXPECT_FALSE(editorOpenAfterAnalysis);
  EXPECT_EQ(pdfStatus, "PDF.js matn qatlamini tayyorlamoqda. Oddiy matnli PDFda OCR ishlatilmaydi.");
  pageBlocks[1] = {block("a", 0.4, 0.35, 0.2, 0.02)};
  finishAnalyses();
  editorRenderDone();
  EXPECT_EQ(editorSelectedBlock, 0);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(editorPendingClickX, 0);
}

TEST_F(Editor, AWaitingClickMeetsAnErrorOrAnotherPage) {
  open();
  click({400, 400});
  click({400, 400}, 100ms);
  // It survives a page change and is resolved against the page shown.
  showNextEditorPage();
  finishAnalyses();  // no text on either page
  editorRenderDone();
  EXPECT_EQ(editorPendingClickX, 0);
  EXPECT_FALSE(editorOpenAfterAnalysis);
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_EQ(pdfStatus, "Ushbu sahifada PDF matn qatlami topilmadi. Skanerlangan sahifalarda OCR fallback "
                       "ishlatiladi; matn ustiga qayta ikki marta bosib urinishingiz mumkin.");
  // Blocks but no hit: cleared without a word.
  click({950, 950}, 10s);
  pageBlocks[2] = {block("a", 0.1, 0.1, 0.1, 0.02)};
  finishAnalyses();
  pdfStatus = "x";
  editorRenderDone();
  EXPECT_EQ(editorPendingClickX, 0);
  EXPECT_EQ(pdfStatus, "x");
  // Elsewhere the click waits.
  pageBlocks[2].clear();
  analyseAgain(2);
  click({950, 950}, 10s);
  pageBlocks[2] = {block("a", 0.1, 0.1, 0.1, 0.02)};
  finishAnalyses();
  pdfTool = PDFTool::Merge;
  editorRenderDone();
  EXPECT_EQ(editorPendingClickX, 950);
}

// An apply job sends the edit list it started with: a waiting double click never opens the
// prompt while a job runs (an edit typed there would be missing from the result). It is dropped,
// and the job's status line stays.
TEST_F(Editor, AWaitingClickNeverOpensThePromptDuringAJob) {
  open();
  for (bool withBlocks : {true, false}) {
    SCOPED_TRACE(withBlocks ? "the blocks come" : "the analysis fails");
    click({314, 186}, 10s);
    click({314, 186}, 100ms);
    ASSERT_TRUE(editorOpenAfterAnalysis);
    pdfBusy = true;
    setPDFStatus("PDF Sejda editoriga yuborilmoqda...", StatusKind::Working);
    if (withBlocks) pageBlocks[1] = {block("topildi", 0.3, 0.1, 0.2, 0.02)};
    finishAnalyses();
    typeInto("yangi");
    editorRenderDone();
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(editorOps.empty());
    EXPECT_EQ(editorPendingClickX, 0);
    EXPECT_FALSE(editorOpenAfterAnalysis);
    EXPECT_EQ(pdfStatus, "PDF Sejda editoriga yuborilmoqda...");
    EXPECT_EQ(pdfStatusKind, StatusKind::Working);
    pdfBusy = false;  // the job ends: nothing is left to open
    editorRenderDone();
    EXPECT_TRUE(prompts.empty());
    pageBlocks[1].clear();
    analyseAgain(1);
  }
}

// A waiting click is never resolved into a second prompt while one is open; it is resolved
// once the prompt has closed. The edit keeps the style of its own block.
TEST_F(Editor, NothingChangesUnderAnOpenPrompt) {
  pageBlocks[1] = {block("a", 0.1, 0.1, 0.3, 0.02)};
  pageBlocks[1][0].Font = "Arial";
  pageBlocks[1].push_back(block("b", 0.1, 0.5, 0.3, 0.02));
  pageBlocks[1][1].Font = "Courier";
  pageBlocks[1][1].FontSize = 30;
  open();
  // A double click on page 1 before its text is known: it waits...
  editorPendingClickX = centre(1).X;
  editorPendingClickY = centre(1).Y;
  editorOpenAfterAnalysis = true;
  // ...while the user edits block a; meanwhile an analysis ends (the prompt's loop delivers it)
  // and something selects block b.
  answer = [](const PromptRequest&) {
    editorRenderDone();
    selectEditorTextBlock(1);
    return PromptResult{{"yangi"}, true};
  };
  editEditorTextBlock(0);
  ASSERT_EQ(prompts.size(), 1u);
  ASSERT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorOps[0].Font, "Arial");
  EXPECT_EQ(editorOps[0].FontSize, 12);
  EXPECT_EQ(editorFont, "Arial");
  EXPECT_EQ(editorSelectedBlock, 0);
  EXPECT_NE(editorPendingClickX, 0);
  // Once closed, the waiting click is handed to the next msgRenderDone.
  EXPECT_EQ(postedRenderDone(), 1u);
  typeInto("ikkinchi");
  editorRenderDone();
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_EQ(editorOps.size(), 2u);
  EXPECT_EQ(editorOps[1].Font, "Courier");
  EXPECT_EQ(editorPendingClickX, 0);
}

}  // namespace
