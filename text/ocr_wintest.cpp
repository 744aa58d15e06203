// The OCR tool under Wine with the real main window against the mock services named by
// endpoints.json: two real PDFs recognised in order, the status line and the result box, the
// TXT file's bytes, the text sent to the text page and converted there; drops and clicks while
// the job runs; closing the window while a file is in flight. Pictures of the tool (empty,
// running, with a result; light and dark) go into the build folder as ocr-*.bmp.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/startup_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "core/wndproc_win.h"
#include "paint/layout.h"
#include "paint/ocr.h"
#include "paint/pdfpage.h"
#include "paint/sidebar.h"
#include "paint/kit/theme_win.h"
#include "tests/main_window_win.h"
#include "tests/ui_script_win.h"
#include "tests/screen_capture_win.h"
#include "tests/mock_services.h"
#include "tests/test_env.h"
#include "tests/window_probe_win.h"
#include "text/ocr.h"
#include "text/ocr_win.h"
#include "text/stores.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

MockReply text(const std::string& t, std::chrono::milliseconds delay = {}) {
  std::string body = "{\"text\":\"";
  for (char c : t) {
    if (c == '\f') body += "\\f";
    else if (c == '\n') body += "\\n";
    else body += c;
  }
  return MockReply{200, body + "\"}", {}, delay};
}

class OCRWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_TRUE(ensureTestMainWindow());
    applyTheme("Blue");
    if (!hwndTextInput || GetParent(hwndTextInput) != hwndMain) createTextControls();
    // Start-up's step: services.dat (none yet), the result box, the draft.
    if (!hwndOCROutput || GetParent(hwndOCROutput) != hwndMain) initializeEnhanced();
    ASSERT_TRUE(hwndOCROutput);
    SetWindowPos(hwndMain, HWND_TOP, 0, 0, 1400, 900, SWP_NOMOVE | SWP_SHOWWINDOW);
  }
  void SetUp() override {
    proSettings = ProSettings{};
    appSettings = defaultSettings();
    appSettings.RememberLastFolder = false;
    applyTheme("Blue");
    currentPage = Page::Home;
    pdfTool = PDFTool::Images;
    ocrFiles.clear();
    ocrText.clear();
    ocrStatus.clear();
    ocrProgress = 0;
    ocrBusy = false;
    enhancedSettings = {};  // no session yet: the first job signs up
    setOCROutput("");
    setWindowString(hwndTextInput, "");
    setWindowString(hwndTextOutput, "");
    // Two real PDFs; "cairo" is shown converted as a word that mixes a Latin "c" (which the
    // conversion keeps) with Cyrillic letters, on which Wine's text shaping crashed with the
    // test prefix's earlier font.
    const std::pair<const char*, const char*> pdfs[] = {{"cairo-2.pdf", "cairo.pdf"},
                                                        {"libreoffice-1.pdf", "ikkinchi.pdf"}};
    for (const auto& [fixture, name] : pdfs) {
      paths.push_back(files.file(name));
      ASSERT_TRUE(writeFile(paths.back(), *readFile(sourcePath(std::string("tests/fixtures/pdf/") + fixture))));
    }
    // endpoints.json for the mocks, loaded as start-up loads it.
    const std::string json = R"({"trusted_hosts":"127.0.0.1","spell.origin":")" + mock.base() +
                             R"(","spell.default_token":"spell-secret","ocr.upload_host":")" + mock.base() +
                             R"(","ocr.origin":")" + mock.expect.OCROrigin + R"(","ocr.identity_signup_base":")" +
                             mock.base() + R"(","ocr.identity_token_base":")" + mock.base() +
                             R"(","ocr.identity_api_key":")" + mock.expect.APIKey + R"(","spell.user_id":")" +
                             mock.expect.UserID + R"("})";
    const std::string file = pathString(toPath(settingsPath()).parent_path() / "endpoints.json");
    ASSERT_TRUE(writeFile(file, json));
    ASSERT_TRUE(loadEndpointOverrides(file));
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest& r) {
      FileDialogReply reply;
      std::vector<std::string>& queue = r.save ? saveAnswers : openAnswers;
      if (queue.empty()) return reply;
      reply.ok = true;
      reply.buffer = toUTF16(queue.front());
      reply.buffer.append(2, u'\0');
      queue.erase(queue.begin());
      return reply;
    };
    seam.emplace(s);
    pumpFor(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
    stopWork();
    pumpUntil([] { return !ocrBusy; }, std::chrono::seconds(30));
    finishWork();
    seam.reset();
    setEndpointOverrides({});
    applyTheme("Blue");
    currentPage = Page::Home;
    pumpFor(std::chrono::milliseconds(0));
  }

  static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return pumpMessagesUntil(done, limit);
  }
  static void pumpFor(std::chrono::milliseconds d) { pumpUntil([] { return false; }, d); }
  static void paint() { RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
  static void click(const Rect& r) {
    paint();
    const LPARAM at = MAKELPARAM(r.X + r.W / 2, r.Y + r.H / 2);
    SendMessageW(hwndMain, WM_MOUSEMOVE, 0, at);
    SendMessageW(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwndMain, WM_LBUTTONUP, 0, at);
    paint();
  }
  static void drop(const std::vector<std::string>& p) {
    SendMessageW(hwndMain, WM_DROPFILES, WPARAM(dropOf(p)), 0);
    paint();
  }
  // The tool's rectangles as the paint lays them out now.
  static OCRLayout layout() {
    RECT rc;
    GetClientRect(hwndMain, &rc);
    const FrameGeometry g = frameGeometry(rc.right, rc.bottom);
    const PDFPageLayout p =
        pdfPageLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(rc.right, rc.bottom));
    return ocrLayout(p.work.X, p.work.Y, p.work.W, p.work.H);
  }
  void openTool() {
    paint();
    click(navPDFRect);
    ASSERT_EQ(currentPage, Page::PDF);
    click(pdfTabOCRRect);
    ASSERT_EQ(pdfTool, PDFTool::OCR);
  }
  // The window as it is on the screen, the result box included, in the light and the dark look.
  static void shoot(const std::string& name) {
    SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));  // no hover in the pictures
    for (const char* theme : {"Blue", "Dark"}) {
      applyTheme(theme);
      paint();
      pumpFor(std::chrono::milliseconds(50));
      RECT rc;
      GetClientRect(hwndMain, &rc);
      const int w = rc.right, h = rc.bottom;
      HDC src = GetDC(hwndMain);
      const std::string file = "ocr-" + name + (std::strcmp(theme, "Dark") == 0 ? "-dark" : "-light") + ".bmp";
      EXPECT_TRUE(writeBMP24(binaryPath(file), capturePicture(src, 0, 0, w, h)));
      ReleaseDC(hwndMain, src);
    }
    applyTheme("Blue");
    paint();
  }

  MockTextServices mock;
  TempDir files;
  std::vector<std::string> paths, boxes, saveAnswers, openAnswers;
  std::optional<ScopedDialogSeam> seam;
};

TEST_F(OCRWindow, TwoPDFsRecognisedSavedAndSentToTheTextPage) {
  openTool();
  const OCRLayout l = layout();
  EXPECT_TRUE(IsWindowVisible(hwndOCROutput));
  EXPECT_EQ(ocrOutputRect, l.output) << "the result box lies in the result card";
  {
    HDC dc = GetDC(hwndOCROutput);
    const LRESULT brush = SendMessageW(hwndMain, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwndOCROutput));
    EXPECT_EQ(HBRUSH(brush), editBrush) << "the read-only box takes the theme's colours";
    EXPECT_EQ(GetTextColor(dc), rgb(30, 60, 110));
    ReleaseDC(hwndOCROutput, dc);
  }
  shoot("empty");

  // The multi-select dialog: the folder, then the names.
  openAnswers = {files.path() + std::string(1, '\0') + "cairo.pdf" + '\0' + "ikkinchi.pdf"};
  click(l.choose);
  ASSERT_EQ(ocrFiles, paths);
  EXPECT_EQ(ocrStatus, "2 ta PDF tanlandi.");
  ASSERT_EQ(proSettings.History.size(), 2u);
  EXPECT_EQ(proSettings.History[0].Action, "OCR uchun ochildi");

  mock.replySequence("ocr", {text("Salom dunyo\fIkkinchi bet", std::chrono::milliseconds(1500)),
                             text("Toshkent shahri\n", std::chrono::milliseconds(300))});
  click(l.start);
  EXPECT_TRUE(ocrBusy);
  EXPECT_EQ(ocrStatus, "Matn olishga tayyorlanmoqda...");
  EXPECT_EQ(ocrProgress, 5);
  std::vector<std::string> seen{ocrStatus};
  std::vector<int> progress{ocrProgress};
  bool shot = false;
  const bool ended = pumpUntil([&] {
    if (seen.back() != ocrStatus) seen.push_back(ocrStatus);
    if (progress.back() != ocrProgress) progress.push_back(ocrProgress);
    if (!shot && ocrBusy && ocrProgress == 10) {
      shot = true;
      // While it runs: a drop, the choice button and the tabs take nothing.
      drop({paths[1]});
      EXPECT_EQ(ocrFiles, paths);
      click(l.choose);
      click(pdfTabImagesRect);
      EXPECT_EQ(pdfTool, PDFTool::OCR);
      EXPECT_FALSE(startWork("Transliteratsiya", {})) << "another job is refused";
      shoot("running");
    }
    return !ocrBusy;
  });
  ASSERT_TRUE(ended);
  EXPECT_TRUE(shot) << "the running job was never seen";
  EXPECT_EQ(seen, (std::vector<std::string>{"Matn olishga tayyorlanmoqda...", "1 / 2: cairo.pdf",
                                            "2 / 2: ikkinchi.pdf", "2 / 2 fayldan matn olindi."}));
  EXPECT_EQ(progress, (std::vector<int>{5, 10, 50, 100}));
  const std::string want =
      "--- cairo.pdf ---\r\nSalom dunyo\r\nIkkinchi bet\r\n\r\n--- ikkinchi.pdf ---\r\nToshkent shahri\n";
  EXPECT_EQ(ocrText, want);
  EXPECT_EQ(windowString(hwndOCROutput), windowLineEnds(want)) << "the result box shows it";
  {
    std::lock_guard lock(workMu);
    EXPECT_FALSE(workState) << "the job is unregistered";
  }
  // In order: the uploads carry the files' own bytes, first to last.
  std::vector<std::string> uploads;
  for (const MockSeen& s : mock.seen())
    for (const auto& [type, content] : s.Parts)
      if (s.Service == "ocr" && type == "application/pdf") uploads.push_back(content);
  EXPECT_EQ(uploads, (std::vector<std::string>{*readFile(paths[0]), *readFile(paths[1])}));
  // The session's refresh token is in services.dat, readable by the next start.
  EXPECT_EQ(mock.count("signup"), 1u);
  EXPECT_EQ(enhancedSettings.OCRRefresh, "refresh-1");
  enhancedSettings = {};
  loadEnhanced();
  EXPECT_EQ(enhancedSettings.OCRRefresh, "refresh-1");
  shoot("result");

  // "TXT saqlash": UTF-8 without a byte-order mark, CR LF line ends.
  const std::string out = files.file("OCR_natija.txt");
  saveAnswers = {out};
  click(l.save);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_EQ(*readFile(out), windowLineEnds(want));
  ASSERT_FALSE(proSettings.History.empty());
  EXPECT_EQ(proSettings.History.front().Action, "PDF OCR");
  EXPECT_EQ(proSettings.History.front().Path, out);

  // "Matn oynasiga", also from a check mode.
  textMode = "spell";
  click(l.send);
  EXPECT_EQ(currentPage, Page::Text);
  EXPECT_EQ(textMode, "translate");
  EXPECT_FALSE(IsWindowVisible(hwndOCROutput)) << "the frame hides the result box on other pages";
  EXPECT_EQ(windowString(hwndTextInput), windowLineEnds(want));
  ASSERT_TRUE(pumpUntil([] { return !windowString(hwndTextOutput).empty() && !textBusy; }));
  const std::string converted = windowString(hwndTextOutput);
  EXPECT_NE(converted.find("Салом дунё"), std::string::npos) << converted;
  EXPECT_NE(converted.find("Тошкент шаҳри"), std::string::npos) << converted;
}

TEST_F(OCRWindow, DropsFailuresAndClosingTheWindow) {
  openTool();
  const OCRLayout l = layout();
  // A drop keeps the PDFs only, in drop order.
  const std::string note = files.file("izoh.txt");
  ASSERT_TRUE(writeFile(note, "x"));
  drop({paths[1], note, paths[0]});
  EXPECT_EQ(ocrFiles, (std::vector<std::string>{paths[1], paths[0]}));
  EXPECT_EQ(ocrStatus, "2 ta PDF tanlandi.");

  // The first file has no text, the second is rate-limited: both counted, the last wording kept.
  mock.replySequence("ocr", {text("  \f "), MockReply{429, "{}", {{"Retry-After", "7"}}, {}}});
  click(l.start);
  ASSERT_TRUE(pumpUntil([] { return !ocrBusy; }));
  EXPECT_EQ(ocrStatus, "0 / 2 fayldan matn olindi. 2 ta fayl bajarilmadi. "
                       "Tekshirish limiti tugagan. Keyinroq qayta urinib ko‘ring.");
  EXPECT_EQ(ocrText, "");
  EXPECT_TRUE(boxes.empty()) << "the job shows no message box";

  // Closing the window while the second file is in flight cancels it and keeps the first.
  mock.reply("token", MockReply{200, R"({"id_token":"ocr-id-token","refresh_token":"refresh-1"})", {}, {}});
  mock.replySequence("ocr", {text("Birinchi"), text("kech", std::chrono::seconds(20))});
  click(l.start);
  ASSERT_TRUE(pumpUntil([] { return ocrProgress == 50; }));
  runCloseSteps();  // what WM_CLOSE does before the window goes
  ASSERT_TRUE(pumpUntil([] { return !ocrBusy; }));
  EXPECT_EQ(mock.count("signup"), 1u) << "the second job refreshed the saved session";
  EXPECT_EQ(ocrStatus, "OCR bekor qilindi. Oldin tugagan natijalar saqlab qolindi.");
  EXPECT_EQ(ocrText, "--- ikkinchi.pdf ---\r\nBirinchi");
  EXPECT_EQ(windowString(hwndOCROutput), ocrText);
  std::lock_guard lock(workMu);
  EXPECT_FALSE(workState);
}

}  // namespace
