// The PDF page under Wine with the real main window: files chosen through the add buttons (the
// dialog seam answers) and dropped on the window, jobs started by the main button against the
// mock services named by endpoints.json and the stand-in powershell.exe, their progress seen in
// the panel, their results saved; a failure's wording in the panel and the error box. Also the
// time of one full paint of the page at 1920 x 1080, and pictures of every tab and look written
// into the build folder (pdf-*.bmp) for a person to look at.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/picture.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "paint/frame_win.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "paint/pdfpage.h"
#include "paint/pdftools.h"
#include "paint/sidebar.h"
#include "paint/kit/theme.h"
#include "pdf/inputs.h"
#include "pdf/jobs.h"
#include "paint/mergegrid.h"
#include "pdf/merge_model.h"
#include "pdf/previews.h"
#include "pdf/previews_win.h"
#include "text/workspace_win.h"
#include "tests/test_jpeg.h"
#include "tests/main_window_win.h"
#include "tests/mock_ilove.h"
#include "tests/mock_png2pdf.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"
#include "tests/window_probe_win.h"

namespace fs = std::filesystem;

namespace {

// The frame painted off-screen at a chosen client size, as WM_PAINT paints it.
struct Shot {
  int w, h;
  HDC dc{};
  HBITMAP bmp{};
  HGDIOBJ old{};
  void* bits{};
  Shot(int width, int height) : w(width), h(height) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~Shot() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void paint() {
    clientWidth = w;
    clientHeight = h;
    drawBackground(dc);
    drawMain(dc);
    GdiFlush();
  }
  COLORREF pixel(int x, int y) const { return GetPixel(dc, x, y); }
  void save(const std::string& name) const {
    BITMAPINFOHEADER bh{};
    bh.biSize = sizeof bh;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bh;
    fh.bfSize = fh.bfOffBits + DWORD(stride) * DWORD(h);
    std::ofstream f(binaryPath("pdf-" + name + ".bmp"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    f.write(reinterpret_cast<const char*>(&bh), sizeof bh);
    f.write(static_cast<const char*>(bits), std::streamsize(stride) * h);
  }
};

// The PDF page's rectangles for a client size, as the paint lays them out.
struct PageGeometry {
  PDFPageLayout page;
  PDFProcessLayout panel;
  PDFTimelineLayout timeline;
};
PageGeometry geometryFor(int cw, int ch, int progress) {
  const FrameGeometry g = frameGeometry(cw, ch);
  PageGeometry r;
  r.page = pdfPageLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(cw, ch));
  const Rect& p = r.page.panel;
  r.panel = pdfProcessLayout(p.X, p.Y, p.W, p.H, g.compact);
  const Rect& t = r.panel.timeline;
  r.timeline = pdfTimelineLayout(t.X, t.Y, t.W, t.H, progress);
  return r;
}

// A real HDROP of paths, as Explorer hands it over; the window releases it.
// Three real pictures: the PNG the program embeds and two BMPs.
std::vector<std::string> writeImages(const TempDir& dir) {
  std::vector<std::string> paths{dir.file("logo.png"), dir.file("kun.bmp"), dir.file("tun.bmp")};
  EXPECT_TRUE(writeFile(paths[0], *readFile(sourcePath("assets/telegram_logo.png"))));
  for (int k = 1; k < 3; ++k) {
    Picture p{64, 48, std::vector<uint8_t>(64 * 48 * 4, uint8_t(80 * k))};
    EXPECT_TRUE(writeBMP24(paths[size_t(k)], p));
  }
  return paths;
}

class PDFPageJourney : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(installPowerShellStandIn(), "");
    if (hwndMain) return;
    ASSERT_TRUE(createTestMainWindow());
    SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
  }
  void SetUp() override {
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    appSettings = defaultSettings();
    appSettings.RememberLastFolder = false;
    proSettings = ProSettings{};
    copyRuntimeSettings();
    themeChoice = "Blue";
    darkTheme = false;
    currentPage = Page::Home;
    converting = pdfBusy = false;
    for (auto* l : {&imageFiles, &officeFiles, &compressFiles, &convertFiles}) l->clear();
    compressResults.clear();
    convertResults.clear();
    setEndpointOverrides({});
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest& r) {
      FileDialogReply reply;
      std::vector<std::string>& queue = r.save ? saveAnswers : openAnswers;
      if (r.save) offered.push_back(bufferText(r.fileName));
      if (queue.empty()) return reply;
      reply.ok = true;
      reply.buffer = toUTF16(queue.front());
      reply.buffer.append(2, u'\0');
      queue.erase(queue.begin());
      return reply;
    };
    seam.emplace(s);
    drain();
  }
  void TearDown() override {
    seam.reset();
    finishWork();
    setEndpointOverrides({});
    drain();
  }
  static void drain() { pumpMessages(); }
  static void paint() { repaintNow(hwndMain); }
  static void click(const Rect& r) { clickCentre(hwndMain, r); }
  void openTool(const Rect& tab) {
    paint();
    click(navPDFRect);
    ASSERT_EQ(currentPage, Page::PDF);
    click(tab);
  }
  static void drop(const std::vector<std::string>& paths) {
    SendMessageW(hwndMain, WM_DROPFILES, WPARAM(dropOf(paths)), 0);
    paint();
  }
  // Writes endpoints.json for the mocks into the configuration folder and loads it, as
  // start-up does.
  void useEndpoints(const std::vector<std::pair<std::string, std::string>>& values) {
    const fs::path folder = toPath(settingsPath()).parent_path();
    std::string json = "{";
    for (const auto& [k, v] : values) json += (json.size() > 1 ? ",\"" : "\"") + k + "\":\"" + v + "\"";
    json += "}";
    const std::string file = pathString(folder / "endpoints.json");
    ASSERT_TRUE(writeFile(file, json));
    ASSERT_TRUE(loadEndpointOverrides(file));
  }
  // Pumps the window until the job has ended (or 90 s), noting what the panel shows on the way:
  // every status, the panel as the job starts and, when the job is slow enough to show it, while
  // its second step is active. True when that second picture was taken.
  bool runJob(const std::string& shotName) {
    paint();
    EXPECT_TRUE(pdfBusy) << pdfStatus;
    checkPanelWhileBusy(shotName + "-started");
    seen.clear();
    bool shot = false;
    const auto note = [this] {
      if (seen.empty() || seen.back() != pdfStatus) seen.push_back(pdfStatus);
    };
    note();
    for (int i = 0; i < 9000 && pdfBusy; ++i) {
      // Message by message: a quick job's steps all wait in the queue at once.
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message != WM_QUIT) DispatchMessageW(&m);
        note();
        if (!shot && pdfBusy && pdfStep == 2 && pdfProgress > 10) {
          shot = true;
          checkPanelWhileBusy(shotName + "-running");
        }
      }
      Sleep(10);
    }
    drain();
    note();
    EXPECT_FALSE(pdfBusy) << "the job did not end";
    return shot;
  }
  // The running job as the panel paints it: the bar up to the progress in the tool's accent,
  // the rest of the track pale, the main button pale.
  void checkPanelWhileBusy(const std::string& name) {
    RECT rc;
    GetClientRect(hwndMain, &rc);
    const int progress = pdfProgress;
    Shot s(rc.right, rc.bottom);
    s.paint();
    s.save(name);
    const PageGeometry g = geometryFor(rc.right, rc.bottom, progress);
    const Color accent = pdfProcessAccent();
    const Rect& t = g.timeline.track;
    EXPECT_EQ(s.pixel(t.X + g.timeline.barW / 2, t.Y + 6), accent) << "the bar at " << progress << "%";
    EXPECT_EQ(s.pixel(t.X + t.W - 4, t.Y + 6), rgb(229, 237, 248)) << "the track beyond it";
    const Rect& b = g.panel.button;
    EXPECT_EQ(s.pixel(b.X + 8, b.Y + b.H / 2), blendColor(accent, colorWhite, 0.24));
    EXPECT_EQ(pdfActionRect, b);
  }
  // Text in statusColor(StatusKind::Error) over the pale box: some pixel well redder than green.
  static bool hasReddishPixel(const Shot& s, const Rect& r) {
    for (int y = r.Y; y < r.Y + r.H; ++y)
      for (int x = r.X; x < r.X + r.W; ++x) {
        const COLORREF c = s.pixel(x, y);
        if (int(GetRValue(c)) - int(GetGValue(c)) > 50) return true;
      }
    return false;
  }
  static PDFStepLook step(int k) { return pdfStepLook(k, pdfStep, pdfBusy, pdfProcessAccent(), 92, pdfStatus); }

  TempDir config, files;
  std::vector<std::string> boxes, offered, saveAnswers, openAnswers, seen;
  std::optional<ScopedDialogSeam> seam;
};

TEST_F(PDFPageJourney, ThreeImagesBecomeOnePDF) {
  MockPng2pdf png;
  png.statusReplies = {{200, R"({"status":"processing","progress":35})"},
                       {200, R"({"status":"processing","progress":80})"},
                       {200, R"({"status":"done","progress":100})"}};
  png.start();
  useEndpoints({{"trusted_hosts", "127.0.0.1"}, {"png2pdf.site_root", png.siteRoot()}});
  openTool(pdfTabImagesRect);
  ASSERT_EQ(pdfTool, PDFTool::Images);
  EXPECT_EQ(pdfStatus, "Rasm fayllarini tanlang.");

  const std::vector<std::string> images = writeImages(files);
  openAnswers = {files.path() + std::string(1, '\0') + "logo.png" + '\0' + "kun.bmp" + '\0' + "tun.bmp"};
  click(imageAddRect);
  ASSERT_EQ(imageFiles, images);
  EXPECT_EQ(pdfStatus, "3 ta rasm tanlandi. Tartib tanlangan ketma-ketlik bo‘yicha saqlanadi.");
  EXPECT_EQ(pdfSummaryLine(currentPDFPanelState()), "Bitta umumiy PDF • 3 ta rasm");

  const std::string out = files.file("albom.pdf");
  saveAnswers = {out};
  click(pdfActionRect);
  EXPECT_EQ(pdfStatus, "3 ta rasm PDFga tayyorlanmoqda...");
  EXPECT_EQ(step(1).state, "3 ta rasm PDFga tayyorlanmoqda...") << "the live status on the active step";
  EXPECT_EQ(step(2).state, "Kutilmoqda");
  // While it runs the page takes no clicks: a tab stays unchosen.
  click(pdfTabCompressRect);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  EXPECT_TRUE(runJob("images")) << "the second step was never seen";

  // What the panel showed, in the worker's order: uploads, the conversions with the service's
  // progress, the final download.
  // A quick worker may move on before a message is read, so only the texts the worker waits
  // after (the polls of the service) are sure to be shown.
  const auto at = [&](const char* s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
  const auto first = at("PDF tayyorlanmoqda: 1/3 - logo.png (35%)"), second = at("PDF tayyorlanmoqda: 1/3 - logo.png (80%)");
  EXPECT_LT(first, second);
  EXPECT_LT(second, long(seen.size()));
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], brandedDownloadName("rasmlar_birlashtirilgan.pdf"));
  const auto saved = readFile(out);
  ASSERT_TRUE(saved) << out;
  EXPECT_TRUE(saved->starts_with("%PDF-"));
  EXPECT_EQ(pdfStatus, "Tayyor! PDF fayl muvaffaqiyatli saqlandi.");
  EXPECT_EQ(pdfStep, 3);
  EXPECT_EQ(pdfProgress, 100);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(step(k).state, "Bajarildi");
  EXPECT_EQ(pdfButtonLook(currentPDFPanelState(), false, pdfActionRect).label, "PDF qilish");
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_TRUE(png.problems().empty()) << png.problems()[0];
  Shot done(1400, 900);
  done.paint();
  done.save("images-saved");
}

TEST_F(PDFPageJourney, DroppedPDFsAreCompressedAndAFailureIsWorded) {
  MockILove ilove;
  ilove.startServer = ilove.url("");  // plain http under Wine: the mock names itself with its scheme
  useEndpoints({{"trusted_hosts", "127.0.0.1"},
                {"ilove.api", ilove.url("")},
                {"ilove.site", "https://site.test/"},
                {"ilove.token", MockILove::token}});
  openTool(pdfTabCompressRect);
  ASSERT_EQ(pdfTool, PDFTool::Compress);
  const std::string a = files.file("Hisobot.pdf"), b = files.file("Reja.pdf");
  ASSERT_TRUE(writeFile(a, *readFile(sourcePath("tests/fixtures/pdf/cairo-2.pdf"))));
  ASSERT_TRUE(writeFile(b, *readFile(sourcePath("tests/fixtures/pdf/libreoffice-3.pdf"))));
  drop({a, files.file("eslatma.txt"), b});
  ASSERT_EQ(compressFiles, (std::vector<std::string>{a, b}));
  EXPECT_EQ(pdfStatus, "2 ta PDF tanlandi. Siqish darajasini tanlab jarayonni boshlang.");

  click(compressLevelRects[2]);
  EXPECT_EQ(compressionLevel, Compression::Extreme);
  const std::string out = files.file("kichik.pdf");
  saveAnswers = {out};
  click(pdfActionRect);
  runJob("compress");
  EXPECT_TRUE(seen.size() >= 2) << "progress arrived";
  ASSERT_EQ(offered.size(), 1u);
  // The mock's result, as it sent it (white space before the header, which a PDF may have).
  for (const std::string& p : {out, files.file(brandedDownloadName("Reja_compressed.pdf"))}) {
    const auto bytes = readFile(p);
    ASSERT_TRUE(bytes) << p;
    EXPECT_TRUE(bytes->starts_with("\r\n  %PDF-compress[")) << p;
  }
  EXPECT_EQ(pdfStatus, "Tayyor! siqilgan PDFlar - 2 ta fayl saqlandi.");
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  {
    RECT rc;
    GetClientRect(hwndMain, &rc);
    Shot saved(rc.right, rc.bottom);
    saved.paint();
    EXPECT_FALSE(hasReddishPixel(saved, geometryFor(rc.right, rc.bottom, 0).panel.status)) << "a success is green";
  }
  for (const auto& f : ilove.failures()) ADD_FAILURE() << f;

  // The service fails: the panel shows the tool's failure, the box the refusal's sentence and
  // the service's own words.
  ilove.processStatus = 500;
  click(pdfActionRect);
  runJob("compress-failing");
  EXPECT_EQ(pdfStatus, "PDF hajmini kichraytirish vaqtida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_EQ(pdfStep, 0);
  EXPECT_EQ(pdfProgress, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("PDF hajmini kichraytirish bajarilmadi:\n\nXizmat so‘rovni bajarmadi. Keyinroq qayta "
                                   "urinib ko‘ring.\n\nTexnik ma’lumot: Hisobot.pdf siqilmadi: "))
      << boxes[0];
  EXPECT_NE(boxes[0].find("HTTP 500"), std::string::npos) << boxes[0];
  // The panel's status line is painted in the error colour.
  RECT rc;
  GetClientRect(hwndMain, &rc);
  Shot failed(rc.right, rc.bottom);
  failed.paint();
  failed.save("compress-failed");
  EXPECT_TRUE(hasReddishPixel(failed, geometryFor(rc.right, rc.bottom, 0).panel.status));
}

// The merge grid with the real window: the keyboard reaches it after typing on the text page,
// two real PDFs get their thumbnails from the stand-in, cards reorder by drag and keys, the
// merge runs against the mock and is saved; with the stand-in failing the pages come from the
// mock's ZIP in page order; the pictures of both views, waiting, with thumbnails and failed.
TEST_F(PDFPageJourney, MergeGridThumbnailsOrderAndSave) {
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
      drain();
      Sleep(10);
    }
    drain();
    return done();
  };
  const auto key = [](WPARAM vk) {
    PostMessageW(GetFocus(), WM_KEYDOWN, vk, 0);  // to the window with the keyboard
    drain();
  };
  const auto shoot = [](const std::string& name) {
    RECT rc;
    GetClientRect(hwndMain, &rc);
    Shot s(rc.right, rc.bottom);
    s.paint();
    s.save(name);
  };
  mergeFiles.clear();
  mergePages.clear();
  mergeView = "pages";
  mergeScroll = 0;
  mergeSelectedPage = mergeSelectedFile = mergeDragFrom = -1;

  paint();
  click(navTextRect);
  ASSERT_EQ(currentPage, Page::Text);
  if (!hwndTextInput) createTextControls();  // as start-up makes them
  paint();
  ASSERT_TRUE(hwndTextInput);
  SetFocus(hwndTextInput);
  for (wchar_t c : std::wstring(L"salom")) SendMessageW(GetFocus(), WM_CHAR, c, 0);
  drain();
  ASSERT_EQ(GetFocus(), hwndTextInput);
  EXPECT_EQ(windowString(hwndTextInput), "salom");
  openTool(pdfTabMergeRect);
  ASSERT_EQ(pdfTool, PDFTool::Merge);
  EXPECT_EQ(GetFocus(), hwndMain) << "the keys reach the grid";
  shoot("merge-empty");

  const std::string a = files.file("Hisobot ‘12’.pdf"), b = files.file("Reja.pdf");
  ASSERT_TRUE(writeFile(a, *readFile(sourcePath("tests/fixtures/pdf/libreoffice-12-objstm.pdf"))));
  ASSERT_TRUE(writeFile(b, *readFile(sourcePath("tests/fixtures/pdf/libreoffice-3.pdf"))));
  openAnswers = {a};
  click(mergeAddRect);
  ASSERT_EQ(mergeFiles.size(), 1u);
  shoot("merge-waiting");  // the render has only just been queued
  drop({b});
  ASSERT_EQ(mergeFiles.size(), 2u);
  ASSERT_EQ(mergePages.size(), 15u);
  const auto allThumbs = [] {
    for (const auto& p : mergePages)
      if (!getPDFPreviewBitmap(p.Path, int(p.Page))) return false;
    return true;
  };
  ASSERT_TRUE(waitFor(allThumbs)) << getPDFPreviewError(a) << " / " << getPDFPreviewError(b);
  EXPECT_EQ(getPDFPreviewError(a), "");
  paint();
  ASSERT_FALSE(mergeCardRects.empty());
  shoot("merge-pages-light");

  // Keys: the first page to the end, then deleted; the page selected after it to the start.
  const auto same = [](const mergePDFPage& x, const mergePDFPage& y) { return x.Path == y.Path && x.Page == y.Page; };
  click(mergeCardRects[0]);
  EXPECT_EQ(mergeSelectedPage, 0);
  const mergePDFPage first = mergePages.front();
  key(VK_END);
  EXPECT_EQ(mergeSelectedPage, 14);
  EXPECT_TRUE(same(mergePages.back(), first));
  key(VK_DELETE);
  ASSERT_EQ(mergePages.size(), 14u);
  for (const auto& p : mergePages) EXPECT_FALSE(same(p, first));
  ASSERT_EQ(mergeSelectedPage, 13);
  const mergePDFPage last = mergePages.back();
  key(VK_HOME);
  EXPECT_EQ(mergeSelectedPage, 0);
  EXPECT_TRUE(same(mergePages.front(), last));
  // Drag: the first card over the third, the button held; then released.
  paint();
  click(mergeCardRects[0]);
  ASSERT_EQ(mergeDragFrom, 0);
  const Rect third = mergeCardRects[2];
  SendMessageW(hwndMain, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(third.X + 20, third.Y + 20));
  EXPECT_EQ(mergeDragFrom, 1);
  EXPECT_TRUE(same(mergePages[1], last));
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(third.X + 20, third.Y + 20));
  EXPECT_EQ(mergeDragFrom, -1);
  click(mergeFilesViewRect);
  EXPECT_EQ(mergeView, "files");
  shoot("merge-files-light");
  themeChoice = "Dark";
  darkTheme = true;
  shoot("merge-files-dark");
  click(mergePagesViewRect);
  shoot("merge-pages-dark");
  themeChoice = "Blue";
  darkTheme = false;

  // The merge against the mock, then saved.
  {
    MockILove ilove;
    ilove.startServer = ilove.url("");
    useEndpoints({{"trusted_hosts", "127.0.0.1"},
                  {"ilove.api", ilove.url("")},
                  {"ilove.site", "https://site.test/"},
                  {"ilove.token", MockILove::token}});
    click(pdfActionRect);
    runJob("merge");
    ASSERT_FALSE(mergeResult.empty()) << pdfStatus << (boxes.empty() ? "" : " / " + boxes[0]);
    const std::string out = files.file("birlashgan.pdf");
    saveAnswers = {out};
    click(pdfActionRect);
    drain();
    const auto saved = readFile(out);
    ASSERT_TRUE(saved) << pdfStatus;
    EXPECT_NE(saved->find("%PDF-"), std::string::npos);
    for (const auto& f : ilove.failures()) ADD_FAILURE() << f;
  }

  // The stand-in fails: a new file's pages come from the mock's ZIP, in page order.
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN", L"preview=fail");
  {
    MockILove ilove;
    ilove.startServer = ilove.url("");
    ilove.download = MockILove::Download::Zip;
    for (int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) {
      std::vector<uint8_t> px(size_t(n) * 4, 200);
      ilove.zipEntries.push_back({"page-" + std::to_string(n) + ".jpg", makeTestJPEG(n, 1, px)});
    }
    useEndpoints({{"trusted_hosts", "127.0.0.1"},
                  {"ilove.api", ilove.url("")},
                  {"ilove.site", "https://site.test/"},
                  {"ilove.token", MockILove::token}});
    const std::string c = files.file("Nusxa.pdf");
    ASSERT_TRUE(writeFile(c, *readFile(sourcePath("tests/fixtures/pdf/libreoffice-12.pdf"))));
    mergeSelectedPage = -1;  // the new pages go to the end
    drop({c});
    ASSERT_TRUE(waitFor([&] { return getPDFPreviewBitmap(c, 12) != nullptr || !getPDFPreviewError(c).empty(); }));
    EXPECT_EQ(getPDFPreviewError(c), "");
    for (int n = 1; n <= 12; ++n) {
      BITMAP bm{};
      HGDIOBJ h = static_cast<HGDIOBJ>(getPDFPreviewBitmap(c, n));
      ASSERT_TRUE(h && GetObjectW(h, sizeof bm, &bm)) << n;
      EXPECT_EQ(bm.bmWidth, n) << "page " << n;
    }
    // Both renderers fail for one more file: its cards read "Preview yuklanmadi".
    ilove.processStatus = 500;
    const std::string d = files.file("Buzilgan.pdf");
    ASSERT_TRUE(writeFile(d, *readFile(sourcePath("tests/fixtures/pdf/cairo-2.pdf"))));
    mergeSelectedPage = -1;
    drop({d});
    ASSERT_TRUE(waitFor([&] { return !getPDFPreviewError(d).empty(); }));
    EXPECT_TRUE(getPDFPreviewError(d).starts_with("Sahifa ko‘rinishini yaratib bo‘lmadi. Windows renderer: "))
        << getPDFPreviewError(d);
    ASSERT_EQ(mergePages.back().Path, d);
  }
  SetEnvironmentVariableW(L"DOKVELA_POWERSHELL_STANDIN", nullptr);
  mergeScroll = int(mergePages.size()) - 4;  // the failed file's two cards and two from the mock
  shoot("merge-pages-error-light");
  themeChoice = "Dark";
  darkTheme = true;
  shoot("merge-pages-error-dark");
  themeChoice = "Blue";
  darkTheme = false;
  clearMergePDFs();
}

TEST_F(PDFPageJourney, ConvertToWordAgainstTheStandIn) {
  openTool(pdfTabConvertRect);
  ASSERT_EQ(pdfTool, PDFTool::Convert);
  click(convertTargetRects[1]);
  EXPECT_EQ(pdfConvertTarget, ConvertTarget::Word);
  EXPECT_EQ(pdfStatus, "Natija formati tanlandi: Word.");
  const std::string a = files.file("Maqola.pdf");
  ASSERT_TRUE(writeFile(a, *readFile(sourcePath("tests/fixtures/pdf/libreoffice-1.pdf"))));
  drop({a});
  ASSERT_EQ(convertFiles, std::vector<std::string>{a});

  {
    ScopedStandIn standIn("ok");
    const std::string out = files.file("maqola.docx");
    saveAnswers = {out};
    click(pdfActionRect);
    EXPECT_EQ(pdfButtonLook(currentPDFPanelState(), false, pdfActionRect).label, "Word tayyorlanmoqda...");
    runJob("convert");
    const auto bytes = readFile(out);
    ASSERT_TRUE(bytes) << out;
    EXPECT_TRUE(bytes->starts_with("PK"));
    EXPECT_EQ(pdfStatus, "Tayyor! PDF → Word - 1 ta fayl saqlandi.");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
  }
  {
    ScopedStandIn standIn("fail");
    click(pdfActionRect);
    runJob("convert-failing");
    EXPECT_EQ(pdfStatus, "PDF → Word vaqtida xatolik yuz berdi.");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("PDF → Word bajarilmadi:\n\nMaqola.pdf → Word bajarilmadi: ")) << boxes[0];
  }
}

TEST_F(PDFPageJourney, TheOCRTabIsAClickRegion) {
  openTool(pdfTabImagesRect);
  const Rect oldButton = pdfActionRect;
  pdfStatus = "kept";
  pdfBusy = true;  // a PDF job runs: the tab does nothing
  click(pdfTabOCRRect);
  EXPECT_EQ(pdfTool, PDFTool::Images);
  pdfBusy = false;
  click(pdfTabOCRRect);
  EXPECT_EQ(pdfTool, PDFTool::OCR);
  EXPECT_EQ(pdfStatus, "kept");
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(oldButton.X + 5, oldButton.Y + 5));
  EXPECT_EQ(hoverID, 0) << "no main button on the OCR tool";
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(pdfTabOCRRect.X + 5, pdfTabOCRRect.Y + 5));
  EXPECT_EQ(hoverID, hoverClickRegion);
  click(pdfTabMergeRect);  // the other tabs still switch
  EXPECT_EQ(pdfTool, PDFTool::Merge);
  EXPECT_EQ(pdfStatus, "Birlashtirish uchun PDF fayllarini tanlang.");
}

// --- Paint time and pictures ---

class PDFPagePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!hwndMain) {
      ASSERT_TRUE(createTestMainWindow());
    }
  }
  void SetUp() override {
    currentPage = Page::PDF;
    pdfBusy = converting = false;
    hoverID = 0;
    mousePos = {-1, -1};
    imagePDFMode = officePDFMode = PDFMode::Combined;
    compressionLevel = Compression::Recommended;
    pdfConvertTarget = ConvertTarget::Word;
    pdfStep = pdfProgress = 0;
    pdfStatus = "3 ta rasm tanlandi. Tartib tanlangan ketma-ketlik bo‘yicha saqlanadi.";
    pdfStatusKind = StatusKind::Success;
    // Lists with files of real sizes, so every row shows its size.
    imageFiles.clear();
    for (int k = 1; k <= 20; ++k) imageFiles.push_back(sized(printfName("sahifa_%02d_skaner.jpg", k), 40000 * k));
    officeFiles = {sized("Yillik hisobot 2026.docx", 184320), sized("Byudjet jadvali.xlsx", 52000),
                   sized("Taqdimot — yakuniy.PPTX", 3500000)};
    compressFiles = {sized("Shartnoma_imzolangan.pdf", 2400000), sized("Skanerlangan hujjatlar to‘plami.pdf", 48000000)};
    convertFiles = {sized("Ma’ruza matni.pdf", 900000)};
    mergeFiles.clear();
    mergePages.clear();
  }
  void TearDown() override {
    themeChoice = "Blue";
    darkTheme = false;
    pdfTool = PDFTool::Images;
    for (auto* l : {&imageFiles, &officeFiles, &compressFiles, &convertFiles}) l->clear();
  }
  static std::string printfName(const char* f, int k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, k);
    return buf;
  }
  std::string sized(const std::string& name, size_t bytes) {
    const std::string p = files.file(name);
    EXPECT_TRUE(writeFile(p, std::string(bytes, 'x')));
    return p;
  }
  TempDir files;
};

TEST_F(PDFPagePictures, FullPaintAt1920x1080With20Files) {
  pdfTool = PDFTool::Images;
  Shot s(1920, 1080);
  s.paint();  // warm-up: fonts and glyph caches
  const int n = 40;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) s.paint();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
  std::printf("one full paint of the PDF page (images tool, 20 files) at 1920x1080: %.2f ms\n", ms);
  RecordProperty("paint_ms_x100", std::to_string(int(ms * 100)));
  s.save("bench-1920");
  // The list showed what fits and counted the rest.
  const PDFListLayout l = pdfListLayout(PDFListKind::Images, 0, 0, 100, 100, 20, false);
  EXPECT_EQ(l.rowY.size(), 1u);
  EXPECT_GT(pdfActionRect.W, 0);
}

TEST_F(PDFPagePictures, MergeGridPaintWith12ThumbnailsAt1920x1080) {
  ASSERT_EQ(installPowerShellStandIn(), "");
  usePDFPreviewBitmaps();
  const std::string pdf = files.file("O‘n ikki.pdf");
  ASSERT_TRUE(writeFile(pdf, *readFile(sourcePath("tests/fixtures/pdf/libreoffice-12-objstm.pdf"))));
  renderPDFPreviews(pdf, 12);  // the stand-in's pages, on this thread
  mergeFiles = {{pdf, "O‘n ikki.pdf", 1, 12}};
  for (int n = 1; n <= 12; ++n) {
    ASSERT_TRUE(getPDFPreviewBitmap(pdf, n)) << n << " " << getPDFPreviewError(pdf);
    mergePages.push_back({1, pdf, "O‘n ikki.pdf", n});
  }
  pdfTool = PDFTool::Merge;
  mergeView = "pages";
  mergeScroll = 0;
  mergeSelectedPage = 3;
  Shot s(1920, 1080);
  s.paint();  // warm-up
  ASSERT_EQ(mergeCardRects.size(), 12u) << "all twelve on one screen";
  const int n = 40;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) s.paint();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
  std::printf("one full paint of the merge grid (12 thumbnails) at 1920x1080: %.2f ms\n", ms);
  RecordProperty("merge_paint_ms_x100", std::to_string(int(ms * 100)));
  s.save("bench-merge-1920");
  mergeFiles.clear();
  mergePages.clear();
  cleanupPDFPreviewBitmaps();
}

TEST_F(PDFPagePictures, EveryTabAndLook) {
  struct Size {
    const char* name;
    int w, h;
  } sizes[] = {{"normal", 1400, 900}, {"compact", 1366, 740}, {"narrow", 1100, 740}, {"tight", 1040, 690}};
  themeChoice = "Light";
  for (const auto& size : sizes) {
    for (const auto& t : pdfToolTabTable()) {
      pdfTool = t.tool;
      Shot s(size.w, size.h);
      s.paint();
      s.save("light-" + std::string(codeOf(pdfTool)) + "-" + size.name);
      // The selected tab is filled with its own colour, which the light look keeps.
      const Rect& r = *t.rect;
      EXPECT_EQ(s.pixel(r.X + r.W - 6, r.Y + r.H / 2), themeSurface(t.selectedFill)) << codeOf(t.tool) << " " << size.name;
    }
  }
  pdfTool = PDFTool::Images;
  for (const char* look : {"Dark", "Blue"}) {
    themeChoice = look;
    darkTheme = std::string(look) == "Dark";
    for (const auto& size : sizes) {
      Shot s(size.w, size.h);
      s.paint();
      s.save(std::string(look == std::string("Dark") ? "dark" : "blue") + "-images-" + size.name);
      EXPECT_EQ(s.pixel(pdfActionRect.X + 6, pdfActionRect.Y + 25), rgb(13, 148, 136)) << look;
    }
  }
  // A job under way, in the blue look: the spinner and the live status on step 2.
  themeChoice = "Blue";
  darkTheme = false;
  pdfBusy = true;
  pdfStep = 2;
  pdfProgress = 46;
  pdfStatus = "PDF tayyorlanmoqda: 2/3 - sahifa_02_skaner.jpg (40%)";
  pdfStatusKind = StatusKind::Working;
  Shot busy(1400, 900);
  busy.paint();
  busy.save("blue-images-busy");
  pdfBusy = false;
}

}  // namespace
