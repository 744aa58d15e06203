// The editor in the real main window under Wine, end to end: the stand-in chrome.exe gives the
// page's text runs and the stand-in powershell.exe its picture; a PDF opened through the open
// dialog's seam, its blocks, a double click on one, the new text typed into the real prompt,
// the marker, Ctrl+Z, Ctrl+wheel and the next page. Screenshots of the window go to the build
// folder (screenshots/).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/shared/dialogs.h"
#include "core/shared/dialogs_win.h"
#include "core/shared/prompt_win.h"
#include "core/shared/settings.h"
#include "core/shortcuts_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "editor/analysis.h"
#include "editor/geometry.h"
#include "editor/model.h"
#include "paint/editor.h"
#include "paint/frame_win.h"
#include "paint/kit/kit_win.h"
#include "paint/pdfpage.h"
#include "paint/kit/theme_win.h"
#include "pdf/render_lock.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"
#include "tests/text_pdf.h"
#include "tests/ui_script_win.h"
#include "tests/window_probe_win.h"

using namespace std::chrono_literals;

namespace {

// Dispatches the thread's messages until pred holds or the time is up.
bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  return true;
}

// A real paint of the window (WM_PAINT), which stores the rectangles the clicks test.
void paintWindow() { RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

Point centre(const Rect& r) { return {r.X + r.W / 2, r.Y + r.H / 2}; }

void click(Point p) {
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
  SendMessageW(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
  SendMessageW(hwndMain, WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
}

void setControl(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The window as its painters draw it, written as a BMP file.
void shoot(const std::string& name) { EXPECT_TRUE(writeScreenshot(name, paintedWindow())); }

// A pixel of the window as its painters draw it.
COLORREF pixelOfWindow(Point at) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, clientWidth, clientHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  drawBackground(dc);
  drawMain(dc);
  const COLORREF c = GetPixel(dc, at.X, at.Y);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return c;
}

class EditorWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_EQ(installPowerShellStandIn(), "");
    ASSERT_EQ(installBrowserStandIn(), "");
    ASSERT_TRUE(ensureTestMainWindow());
    ShowWindow(hwndMain, SW_SHOWNORMAL);
    SetWindowPos(hwndMain, nullptr, 0, 0, 1480, 940, SWP_NOZORDER);
    pumpUntil([] { return false; }, 200ms);
  }
  static void TearDownTestSuite() {
    currentPage = Page::Home;
    applyTheme("Blue");
  }
  TempDir dir;
  std::string pdf = dir.file("Ma’lumotnoma 2026.pdf");
  std::vector<std::string> dialogTitles;

  void SetUp() override {
    useSystemDialogs();
    // Edits left by an earlier test would make the next open ask.
    editorOps.clear();
    editorResult.clear();
    applyTheme("Light");
    ASSERT_TRUE(writeFile(pdf, textPDF({{{72, 700, 18, "Toshkent shahar hokimligi"}, {72, 660, 12, "Rais"}},
                                        {{72, 700, 18, "Ikkinchi sahifa"}}})));
  }
};

}  // namespace

TEST_F(EditorWindow, OpenDoubleClickTypeUndoZoomAndPage) {
  ScopedStandIn powerShell("ok");
  ScopedBrowserStandIn browser("blocks", {}, "Toshkent shahar hokimligi\nRais");
  DialogSeam seam = dialogSeam();  // the real prompt and boxes
  seam.fileDialog = [this](const FileDialogRequest& r) {
    dialogTitles.push_back(r.title);
    return FileDialogReply{true, toUTF16(pdf) + u'\0'};
  };
  ScopedDialogSeam scope(seam);

  currentPage = Page::PDF;
  paintWindow();
  click(centre(pdfTabEditRect));
  EXPECT_EQ(pdfTool, PDFTool::Edit);
  EXPECT_EQ(pdfStatus, "Tahrirlash uchun bitta PDF faylini tanlang.");
  paintWindow();
  shoot("editor-window-empty");

  click(centre(editorOpenRect));
  ASSERT_EQ(dialogTitles, std::vector<std::string>{"Tahrirlash uchun PDF faylini tanlang"});
  ASSERT_EQ(editorPath, pdf);
  EXPECT_EQ(editorPageCount, 2);
  // The analysis runs in the background and ends with msgRenderDone.
  ASSERT_TRUE(pumpUntil([&] {
    return getEditorTextBlocks(pdf, 1).size() == 2 && getEditorPreviewBitmap(pdf, 1) != nullptr;
  })) << getEditorAnalysisError(pdf, 1);
  paintWindow();
  const auto blocks = getEditorTextBlocks(pdf, 1);
  EXPECT_EQ(blocks[0].Text, "Toshkent shahar hokimligi");
  EXPECT_NE(editorPageRect, editorPlaceholderRect(editorCanvasRect));  // the page picture
  EXPECT_NEAR(double(editorPageRect.W) / editorPageRect.H, 612.0 / 792, 0.01);

  // The mouse over the first block outlines it.
  const Rect first = editorTextBlockScreenRect(blocks[0]);
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(centre(first).X, centre(first).Y));
  EXPECT_EQ(editorHoverBlock, 0);
  paintWindow();
  shoot("editor-window-page");

  // A double click opens the real prompt with the block's text; the new text is typed in.
  std::string shown;
  UIScript script([&](int) {
    if (!hwndPrompt) return true;
    wchar_t buf[256] = {};
    GetWindowTextW(promptEdits[0], buf, 256);
    shown = fromUTF16(std::u16string(reinterpret_cast<const char16_t*>(buf)));
    SetWindowTextW(promptEdits[0], L"Samarqand shahar hokimligi");
    PostMessageW(promptEdits[0], WM_KEYDOWN, VK_RETURN, 1);
    return false;
  });
  click(centre(first));
  click(centre(first));
  EXPECT_EQ(shown, "Toshkent shahar hokimligi");
  ASSERT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorOps[0].Text, "Samarqand shahar hokimligi");
  EXPECT_EQ(editorOps[0].OriginalText, "Toshkent shahar hokimligi");
  EXPECT_EQ(editorOps[0].FontSize, 12);
  EXPECT_DOUBLE_EQ(editorOps[0].X, 0.1 * 612);
  EXPECT_EQ(editorSelectedBlock, 0);
  EXPECT_EQ(pdfStatus, "1-sahifadagi matn tahrirlandi. Shrift va hajm avtomatik moslandi.");
  // The second block is selected too, then edited through its small button.
  const Rect second = editorTextBlockScreenRect(blocks[1]);
  click(centre(second));
  EXPECT_EQ(editorSelectedBlock, 1);
  paintWindow();
  UIScript script2([&](int) {
    if (!hwndPrompt) return true;
    SetWindowTextW(promptEdits[0], L"Rais o‘rinbosari");
    PostMessageW(promptEdits[0], WM_KEYDOWN, VK_RETURN, 1);
    return false;
  });
  click(centre(editorEditBlockRect));
  ASSERT_EQ(editorOps.size(), 2u);
  EXPECT_EQ(editorOps[1].Text, "Rais o‘rinbosari");
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  paintWindow();
  pumpUntil([] { return false; }, 100ms);
  const Rect marker = editorMarker(editorOps[0], editorPageRect, 612, 792).outline;
  EXPECT_EQ(pixelOfWindow({marker.X, marker.Y + marker.H / 2}), RGB(34, 169, 101));
  shoot("editor-window-markers");

  // Ctrl+Z takes the last edit back, through the message loop's shortcut filter.
  setControl(true);
  MSG key{};
  key.hwnd = hwndMain;
  key.message = WM_KEYDOWN;
  key.wParam = 'Z';
  key.lParam = 1;
  EXPECT_TRUE(handleShortcut(key));
  setControl(false);
  ASSERT_EQ(editorOps.size(), 1u);
  EXPECT_EQ(editorOps[0].Text, "Samarqand shahar hokimligi");

  // Ctrl with the wheel over the page zooms in; the wheel alone pans within the limits.
  POINT screen{centre(editorCanvasRect).X, centre(editorCanvasRect).Y};
  ClientToScreen(hwndMain, &screen);
  SendMessageW(hwndMain, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_DOUBLE_EQ(editorZoom, 1.15);
  SendMessageW(hwndMain, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(screen.x, screen.y));
  SendMessageW(hwndMain, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-240)), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(editorPanY, -144);
  paintWindow();
  EXPECT_LE(std::abs(editorPanY), 144);
  shoot("editor-window-zoomed");

  // The next page: the view resets and that page is analysed; the edit list stays.
  paintWindow();
  click(centre(editorNextPageRect));
  EXPECT_EQ(editorPage, 2);
  EXPECT_EQ(editorZoom, 1.0);
  EXPECT_EQ(editorSelectedBlock, -1);
  ASSERT_TRUE(pumpUntil([&] { return !getEditorTextBlocks(pdf, 2).empty(); })) << getEditorAnalysisError(pdf, 2);
  EXPECT_EQ(editorOps.size(), 1u);
  paintWindow();
  shoot("editor-window-page2");

  // Another PDF dropped on the editor asks in the real box first: "no" keeps the open PDF and
  // its edit, "yes" opens the other.
  const std::string other = dir.file("Boshqa.pdf");
  ASSERT_TRUE(writeFile(other, textPDF({{{72, 700, 18, "Boshqa hujjat"}}})));
  for (int answer : {IDNO, IDYES}) {
    std::string asked;
    UIScript box(answerBox(answer, asked));
    SendMessageW(hwndMain, WM_DROPFILES, WPARAM(dropOf({other})), 0);
    EXPECT_EQ(asked, "Boshqa PDF ochilsa, joriy PDFdagi 1 ta o‘zgarish yo‘qoladi.\n\nDavom etilsinmi?");
    EXPECT_EQ(editorPath, answer == IDNO ? pdf : other);
    EXPECT_EQ(editorOps.size(), answer == IDNO ? 1u : 0u);
  }
  // The page's analysis task ends (its folder removed) before the next test starts.
  std::lock_guard lock(renderMu);
}

// Neither the page's picture nor its text can be made (the renderer fails, the browser ends):
// the status line says so and why, in place of the hint to click on text that is not shown.
TEST_F(EditorWindow, APageWithoutPictureOrTextSaysWhy) {
  ScopedStandIn powerShell("fail");
  ScopedBrowserStandIn browser("exit3");
  currentPage = Page::PDF;
  paintWindow();
  click(centre(pdfTabEditRect));
  setEditorPDF(pdf);
  ASSERT_TRUE(pumpUntil([] { return pdfStatus.starts_with("Sahifa rasmi ham, matni ham tayyorlanmadi."); }))
      << pdfStatus;
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  EXPECT_NE(pdfStatus.find("RenderToStreamAsync"), std::string::npos) << pdfStatus;  // the picture's reason
  EXPECT_NE(pdfStatus.find("; matn: PDF.js"), std::string::npos) << pdfStatus;       // and the text's
  EXPECT_EQ(getEditorPreviewBitmap(pdf, 1), nullptr);
  EXPECT_EQ(editorMissingPictureText(), pdfStatus);  // the empty page says it too
  paintWindow();
  shoot("editor-window-no-picture");
  std::lock_guard lock(renderMu);
}
