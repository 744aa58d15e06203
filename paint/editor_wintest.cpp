// The edit tool's view painted under Wine: empty, with a page and its blocks, with a selected
// block and two edit markers, in the blue (default), light and dark looks; probed pixel by pixel and written
// as BMP files into the build folder (screenshots/) to be looked at. Also the time of one paint
// of the whole window at 1920 × 1080 with a 50 MiB PDF open, idle and while the spinner turns
// (printed, never asserted).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "core/base/utf_win.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "editor/analysis.h"
#include "editor/geometry.h"
#include "editor/model.h"
#include "paint/editor.h"
#include "paint/frame_win.h"
#include "paint/kit/kit_looks.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/signs_win.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/test_env.h"
#include "tests/text_pdf.h"

namespace {

struct Frame {
  HDC dc{};
  HBITMAP bmp{};
  HGDIOBJ old{};
  Frame(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~Frame() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

// Text runs of a Letter page, as page fractions.
std::vector<pdfEditorTextBlock> pageBlocks() {
  const struct {
    const char* text;
    double x, y, w, h, size;
    bool bold;
  } lines[] = {
      {"Toshkent shahar hokimligi", 0.12, 0.08, 0.52, 0.032, 22, true},
      {"Ma’lumotnoma № 245", 0.12, 0.15, 0.30, 0.022, 14, false},
      {"Ushbu ma’lumotnoma fuqaro Aliyev Botir", 0.12, 0.22, 0.62, 0.02, 12, false},
      {"Karimovichga berildi va u 2019-yildan buyon", 0.12, 0.25, 0.66, 0.02, 12, false},
      {"“Yangi hayot” mahallasida istiqomat qiladi.", 0.12, 0.28, 0.64, 0.02, 12, false},
      {"Rais: B. Toshmatov", 0.12, 0.40, 0.28, 0.02, 12, true},
  };
  std::vector<pdfEditorTextBlock> blocks;
  for (const auto& l : lines) {
    pdfEditorTextBlock b;
    b.Text = l.text;
    b.X = l.x;
    b.Y = l.y;
    b.W = l.w;
    b.H = l.h;
    b.Font = "Liberation Serif";
    b.FontSize = l.size;
    b.Bold = l.bold;
    b.Color = "#1A1A1A";
    blocks.push_back(b);
  }
  return blocks;
}

// The page picture the analysis would give: white, the runs drawn where their blocks lie.
HBITMAP pagePicture(const std::vector<pdfEditorTextBlock>& blocks) {
  const int w = 1800, h = 2329;  // Letter at 1800 pixels wide
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, w, h};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(26, 26, 26));
  for (const auto& b : blocks) {
    HFONT f = CreateFontW(-int(b.H * h), 0, 0, 0, b.Bold ? 700 : 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          L"Times New Roman");
    HGDIOBJ of = SelectObject(dc, f);
    const std::wstring text = wideText(b.Text);
    TextOutW(dc, int(b.X * w), int(b.Y * h), text.c_str(), int(text.size()));
    SelectObject(dc, of);
    DeleteObject(f);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

class EditorPaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_TRUE(ensureTestMainWindow());
  }
  static void TearDownTestSuite() {
    currentPage = Page::Home;
    applyTheme("Blue");
  }
  void SetUp() override {
    currentPage = Page::PDF;
    pdfTool = PDFTool::Edit;
    pdfBusy = false;
    hoverID = 0;
    mousePos = {-1, -1};
    clientWidth = 1480;
    clientHeight = 940;
    editorPath.clear();
    editorOps.clear();
    editorPage = 1;
    editorPageCount = 2;
    editorZoom = 1;
    editorPanX = editorPanY = 0;
    editorHoverBlock = editorSelectedBlock = -1;
    pdfStatus = "Tahrirlash uchun bitta PDF faylini tanlang.";
    pdfStatusKind = StatusKind::Normal;
    clearCaches();
  }
  void TearDown() override {
    clearCaches();
    editorPath.clear();
    editorOps.clear();
    pdfBusy = false;
  }
  static void clearCaches() {
    std::unique_lock lock(editorMu);
    for (auto& [key, b] : editorPreviewBitmaps) DeleteObject(static_cast<HBITMAP>(b));
    editorPreviewBitmaps.clear();
    editorTextBlocks.clear();
    editorAnalysisPending.clear();
    editorAnalysisErrors.clear();
  }
  // The page's analysis as it would be cached.
  void analysed(const std::string& path, int page) {
    const auto blocks = pageBlocks();
    std::unique_lock lock(editorMu);
    const std::string key = editorAnalysisKey(path, page);
    editorPreviewBitmaps[key] = pagePicture(blocks);
    editorTextBlocks[key] = blocks;
  }
  // Paints the whole window into f.
  static void paint(Frame& f) {
    drawBackground(f.dc);
    drawMain(f.dc);
  }
  static void shoot(const std::string& name) {
    Frame f(clientWidth, clientHeight);
    paint(f);
    EXPECT_TRUE(writeBMP24(screenshotPath(name), capturePicture(f.dc, 0, 0, clientWidth, clientHeight)));
  }
  static void expectSign(HDC dc, const Rect& sq, Color colour) {
    int on = 0;
    for (int y = sq.Y; y < sq.Y + sq.H; ++y)
      for (int x = sq.X; x < sq.X + sq.W; ++x) on += GetPixel(dc, x, y) == themeText(colour);
    EXPECT_GE(on, sq.W) << "pixels of the sign's colour in its square";
    for (auto [x, y] : {std::pair{sq.X, sq.Y}, {sq.X + sq.W - 1, sq.Y}, {sq.X, sq.Y + sq.H - 1},
                        {sq.X + sq.W - 1, sq.Y + sq.H - 1}})
      EXPECT_NE(GetPixel(dc, x, y), themeText(colour)) << "no box: corner " << x - sq.X << "," << y - sq.Y;
  }
  static COLORREF pixelAfterPaint(int x, int y) {
    Frame f(clientWidth, clientHeight);
    paint(f);
    return GetPixel(f.dc, x, y);
  }
};

}  // namespace

TEST_F(EditorPaint, EmptyPageAndSelectionInThreeLooks) {
  const std::string pdf = sourcePath("tests/fixtures/pdf/letter-a4-2.pdf");
  for (const char* look : {"Blue", "Light", "Dark"}) {
    SCOPED_TRACE(look);
    applyTheme(look);
    std::string suffix = std::string("-") + look;
    suffix[1] = char(suffix[1] - 'A' + 'a');
    editorPath.clear();
    shoot("editor-empty" + suffix);
    EXPECT_EQ(editorCanvasRect, Rect{});
    EXPECT_EQ(editorPageRect, Rect{});
    EXPECT_GT(editorOpenRect.W, 0);

    // Opened, its page not ready: the placeholder.
    editorPath = pdf;
    shoot("editor-preparing" + suffix);
    EXPECT_GT(editorCanvasRect.W, 0);
    EXPECT_EQ(editorPageRect, editorPlaceholderRect(editorCanvasRect));

    // The page with its blocks, the mouse over one.
    analysed(pdf, 1);
    editorHoverBlock = 2;
    shoot("editor-page" + suffix);
    EXPECT_TRUE(editorCanvasRect.contains(editorPageRect.X + 1, editorPageRect.Y + 1));
    EXPECT_NEAR(double(editorPageRect.W) / editorPageRect.H, 612.0 / 792, 0.01);

    // A selected block, two edits on this page.
    const auto blocks = pageBlocks();
    editorHoverBlock = -1;
    editorSelectedBlock = 4;
    editorOps = {editorOperationFor(blocks[1], 1, "Ma’lumotnoma № 312", {"Liberation Serif", 14, "#1A1A1A"}),
                 editorOperationFor(blocks[5], 5, "Rais: A. Qodirov", {"Liberation Serif", 12, "#1A1A1A", true})};
    shoot("editor-selected" + suffix);
    const Rect r = editorTextBlockScreenRect(blocks[4]);
    EXPECT_EQ(editorEditBlockRect, editorBlockButtons(r).edit);
    {
      // The edit and undo signs are drawn shapes where the test font drew boxes: the sign's
      // colour inside its square, the square's corners left to the button.
      Frame f(clientWidth, clientHeight);
      paint(f);
      const Rect& e = editorEditBlockRect;
      const int es = signSize(f.dc, fontLabel);
      expectSign(f.dc, {e.X + (e.W - es) / 2, e.Y + (e.H - es) / 2, es, es}, rgb(35, 95, 190));
      SIZE label{};
      HGDIOBJ old = SelectObject(f.dc, fontButton);
      GetTextExtentPoint32W(f.dc, L"Bekor", 5, &label);
      SelectObject(f.dc, old);
      const Rect& u = editorUndoRect;
      expectSign(f.dc, signedLabelLayout(u.X, u.Y, u.W, u.H, signSize(f.dc, fontButton), label.cx).sign, colorWhite);
    }
    if (std::string(look) != "Dark") {
      // The selection outline left of the block, the marker of edit 1 left of its block.
      EXPECT_EQ(pixelAfterPaint(r.X - 3, r.Y + r.H / 2), RGB(23, 115, 230));
      const Rect m = editorMarker(editorOps[0], editorPageRect, 612, 792).outline;
      EXPECT_EQ(pixelAfterPaint(m.X, m.Y + m.H / 2), RGB(34, 169, 101));
    }
    editorSelectedBlock = -1;
    editorOps.clear();
    clearCaches();
  }
  applyTheme("Blue");
}

TEST_F(EditorPaint, OnePaintAtFullHDWithA50MiBPDF) {
  TempDir dir;
  const std::string pdf = dir.file("katta.pdf");
  std::string bytes = textPDF({{{72, 700, 24, "Birinchi sahifa"}}, {{72, 700, 24, "Ikkinchi sahifa"}}});
  // Padding after the end, as an incremental update's garbage would be, to exactly 50 MiB.
  bytes.resize(size_t(maxEditorPDFSize), '\x7f');
  ASSERT_TRUE(writeFile(pdf, bytes));
  clientWidth = 1920;
  clientHeight = 1080;
  applyTheme("Light");
  editorPath = pdf;
  analysed(pdf, 1);
  editorSelectedBlock = 2;
  const auto blocks = pageBlocks();
  editorOps = {editorOperationFor(blocks[1], 1, "x", {}), editorOperationFor(blocks[3], 3, "y", {})};

  Frame f(clientWidth, clientHeight);
  auto timeOne = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    paint(f);
    GdiFlush();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  auto report = [](const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("[ editor paint 1920x1080, 50 MiB PDF, %s ] min %.2f ms, median %.2f ms, max %.2f ms (%zu paints)\n",
                what, ms.front(), ms[ms.size() / 2], ms.back(), ms.size());
  };
  std::vector<double> none, idle, spinning;
  editorPath.clear();
  for (int i = 0; i < 30; ++i) none.push_back(timeOne());
  editorPath = pdf;
  timeOne();  // the first paint reads the page sizes of this version of the file
  for (int i = 0; i < 30; ++i) idle.push_back(timeOne());
  pdfBusy = true;
  for (int i = 0; i < 30; ++i) {
    spinnerFrame = i % 12;
    spinning.push_back(timeOne());
  }
  pdfBusy = false;
  report("no PDF open (the rest of the window)", none);
  report("idle", idle);
  report("spinner turning", spinning);

  // What the size estimate costs when it reads and scans the whole file, as on every paint
  // without the per-version reading.
  std::vector<double> scan;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto file = readFile(pdf);
    ASSERT_TRUE(file);
    EXPECT_EQ(estimatePDFPageDimensionsOf(*file, 1), (PageSize{612, 792}));
    scan.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(scan.begin(), scan.end());
  std::printf("[ page size read and scanned from the 50 MiB file ] min %.2f ms, median %.2f ms\n", scan.front(),
              scan[scan.size() / 2]);
  EXPECT_EQ(estimatePDFPageDimensions(pdf, 1), (PageSize{612, 792}));
  applyTheme("Blue");
}
