// The main window under Wine: its class and icons, the chain's message cases, sidebar clicks
// and the three ways a job ends.
#include <windows.h>
#include <shlobj.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/shared/assets_win.h"
#include "core/shared/dialogs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/startup_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "core/wndproc.h"
#include "core/wndproc_win.h"
#include "core/base/work.h"
#include "paint/frame_win.h"
#include "paint/kit/kit_win.h"
#include "paint/sidebar.h"
#include "paint/kit/theme.h"
#include "tests/main_window_win.h"
#include "tests/window_probe_win.h"

namespace {
// Shares one main window across the suite, created once and sized to 1400 × 900. Each test starts
// on the home page with the images tool and neither flag busy, and pending messages are drained so
// a quit left by another test is not counted.
class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Created only once; a window already in hwndMain is reused.
    if (hwndMain) return;
    ASSERT_TRUE(createTestMainWindow());
    SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
    UpdateWindow(hwndMain);
  }
  void SetUp() override {
    currentPage = Page::Home;
    pdfTool = PDFTool::Images;
    converting = pdfBusy = false;
    drainQuit();
  }
  void TearDown() override {
    // Finishing the work and draining messages keeps a started job or a posted quit from reaching
    // the next test.
    finishWork();
    drainQuit();
  }
  // Returns whether a WM_QUIT was waiting; a quit is removed and never dispatched.
  static bool drainQuit() {
    MSG m;
    bool quit = false;
    // Everything else is dispatched: an undispatched WM_PAINT would come back for ever.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT)
        quit = true;
      else
        DispatchMessageW(&m);
    }
    return quit;
  }
  static void click(const Rect& r) {
    // Sent, not posted, so the click is handled before this returns. The point is the rectangle's
    // centre.
    SendMessageW(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.X + r.W / 2, r.Y + r.H / 2));
  }
  // The frame as the next paint draws it, read back pixel by pixel.
  static COLORREF paintedPixel(int x, int y) {
    RECT rc;
    GetClientRect(hwndMain, &rc);
    // Drawing reads clientWidth and clientHeight, so they are set from the real client rectangle
    // first.
    clientWidth = rc.right;
    clientHeight = rc.bottom;
    HDC screen = GetDC(hwndMain);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, clientWidth, clientHeight);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Drawn into a memory bitmap, so the pixel is the frame's own colour whatever covers the
    // window on screen.
    drawBackground(mem);
    drawMain(mem);
    COLORREF c = GetPixel(mem, x, y);
    // The old object is selected back before the bitmap is deleted, since a bitmap still selected
    // into a DC cannot be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwndMain, screen);
    return c;
  }
};

// The title is read into a fixed 256-character buffer, so longer titles are cut.
std::wstring text(HWND h) {
  wchar_t buf[256] = {};
  GetWindowTextW(h, buf, 256);
  return buf;
}
}  // namespace

TEST_F(MainWindow, HasItsClassTitleAndIcons) {
  wchar_t cls[128] = {};
  GetClassNameW(hwndMain, cls, 128);
  EXPECT_STREQ(cls, L"QorvanexNativeWindowV7");
  EXPECT_EQ(text(hwndMain), L"Dokvela (Zentrova)");
  const LONG_PTR style = GetWindowLongPtrW(hwndMain, GWL_STYLE);
  // The mask keeps just those style bits, so both must be set.
  EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  EXPECT_TRUE(GetWindowLongPtrW(hwndMain, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_NE(SendMessageW(hwndMain, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(hwndMain, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(HICON(GetClassLongPtrW(hwndMain, GCLP_HICON)), iconAppBig);
  EXPECT_EQ(HICON(GetClassLongPtrW(hwndMain, GCLP_HICONSM)), iconAppSmall);
  EXPECT_NE(iconAppBig, nullptr);
  EXPECT_NE(iconMenuHome, nullptr);  // an icon of assets/ loaded through the temporary folder
}

TEST_F(MainWindow, MinimumTrackingSize) {
  MINMAXINFO mmi{};
  // ptMaxSize is seeded to show that the handler raises only the minimum track size.
  mmi.ptMaxSize = {1234, 567};
  mmi.ptMinTrackSize = {10, 10};
  SendMessageW(hwndMain, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 1050);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 700);
  EXPECT_EQ(mmi.ptMaxSize.x, 1234);  // nothing else changes
  EXPECT_EQ(mmi.ptMaxSize.y, 567);
  // The 800 × 600 request is held to at least 1050 × 700 by WM_GETMINMAXINFO.
  SetWindowPos(hwndMain, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
  RECT r;
  GetWindowRect(hwndMain, &r);
  EXPECT_GE(r.right - r.left, 1050);
  EXPECT_GE(r.bottom - r.top, 700);
  SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
}

TEST_F(MainWindow, WheelAndMouseArguments) {
  for (short delta : {short(120), short(-120), short(60), short(-360)}) {
    // MK_CONTROL is in the low word and the delta in the high word, and wheelDelta must agree with
    // the Windows macro for each sign and size.
    const WPARAM wp = MAKEWPARAM(MK_CONTROL, WORD(delta));
    EXPECT_EQ(wheelDelta(wp), GET_WHEEL_DELTA_WPARAM(wp));
    // delta / 120 truncates toward zero, so 60 gives 0 notches and -360 gives -3.
    EXPECT_EQ(wheelNotches(wheelDelta(wp)), delta / 120);
  }
  // WORD(-5) is 0xFFFB, which must decode back to -5.
  const LPARAM lp = MAKELPARAM(WORD(-5), WORD(700));
  EXPECT_EQ(pointFromLParam(lp), (Point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
  EXPECT_EQ(pointFromLParam(lp), (Point{-5, 700}));
  // The home page does not scroll: the wheel goes to the default procedure unchanged.
  SendMessageW(hwndMain, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(300, 300));
  EXPECT_EQ(currentPage, Page::Home);
}

TEST_F(MainWindow, MouseMoveAndLeave) {
  UpdateWindow(hwndMain);
  // UpdateWindow paints first so the sidebar rectangles are laid out. The expected numbers are the
  // ids hoverAt gives those two items.
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(navPDFRect.X + 5, navPDFRect.Y + 5));
  EXPECT_EQ(hoverID, 15);
  EXPECT_EQ(mousePos, (Point{navPDFRect.X + 5, navPDFRect.Y + 5}));
  SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(navTextRect.X + 5, navTextRect.Y + 5));
  EXPECT_EQ(hoverID, 401);
  // Seeded non-empty so the test can see WM_MOUSELEAVE clear it.
  hoverActionRect = {1, 1, 5, 5};
  SendMessageW(hwndMain, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(hoverID, 0);
  EXPECT_EQ(mousePos, (Point{-1, -1}));
  EXPECT_EQ(hoverActionRect, Rect{});
}

TEST_F(MainWindow, SidebarClicksSwitchPagesAndTheSelectedItemTurnsWhite) {
  UpdateWindow(hwndMain);
  ASSERT_GT(navPDFRect.W, 0);
  // A point of the item's own fill: right of its title.
  auto fillPoint = [](const Rect& r) { return std::pair{r.X + r.W - 6, r.Y + r.H / 2}; };
  // Both colours go through themeSurface, so the expectations follow the active theme.
  const Color unselected = themeSurface(rgb(18, 56, 125));
  const Color selected = themeSurface(colorWhite);
  auto [px, py] = fillPoint(navPDFRect);
  EXPECT_EQ(paintedPixel(px, py), unselected);

  // The click runs through the whole procedure chain, and paintedPixel then draws the frame with
  // the new page selected.
  click(navPDFRect);
  EXPECT_EQ(currentPage, Page::PDF);
  EXPECT_EQ(paintedPixel(px, py), selected);
  auto [hx, hy] = fillPoint(navHomeRect);
  EXPECT_EQ(paintedPixel(hx, hy), unselected);

  const struct {
    const Rect* r;
    Page page;
  } items[] = {{&navTextRect, Page::Text},   {&navSettingsRect, Page::Settings}, {&navVideoRect, Page::Video},
               {&navHelpRect, Page::Help},   {&navAboutRect, Page::About},       {&navHomeRect, Page::Home}};
  // For each item in turn, the page switches and the item's own fill takes the selected colour.
  for (const auto& it : items) {
    click(*it.r);
    EXPECT_EQ(currentPage, it.page);
    auto [x, y] = fillPoint(*it.r);
    EXPECT_EQ(paintedPixel(x, y), selected) << codeOf(it.page);
  }
  // Switching works while a job runs.
  pdfBusy = true;
  click(navSettingsRect);
  EXPECT_EQ(currentPage, Page::Settings);
  pdfBusy = false;
}

namespace {
// Records each message box request instead of showing it, and answers 1.
struct BoxRecorder {
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{[this](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return 1;
  }}};
};
}  // namespace

TEST_F(MainWindow, JobEndCancelledIsQuiet) {
  BoxRecorder rec;
  pdfTool = PDFTool::Merge;
  ASSERT_TRUE(startWork("PDF: merge", {"a.pdf"}, "merge"));  // as the job frame registers it
  // The tool changes after the start to show that the job end brings back the tool the job started
  // with.
  pdfTool = PDFTool::Images;
  pdfBusy = true;
  // The interval is long enough that the timer never fires during the test; the job end must kill
  // it.
  SetTimer(hwndMain, timerPDFSpinner, 100000, nullptr);
  {
    std::lock_guard lock(workerMu);
    workerResult = "%PDF-1.4 half";
  }
  stopWork();  // closing the window cancels the job; its worker then posts its end
  // The failure message arrives after the stop, so the end is reported as cancelled with info
  // status, no message box, and the half result discarded.
  SendMessageW(hwndMain, msgPDFFailed, 0, 0);
  EXPECT_FALSE(pdfBusy);
  EXPECT_FALSE(converting);
  EXPECT_EQ(pdfTool, PDFTool::Merge);
  EXPECT_EQ(pdfStatus, "Jarayon bekor qilindi");
  EXPECT_EQ(homeStatus, "Jarayon bekor qilindi");
  EXPECT_EQ(pdfStatusKind, StatusKind::Info);
  EXPECT_EQ(homeStatusKind, StatusKind::Info);
  EXPECT_TRUE(workerResult.empty());
  EXPECT_TRUE(rec.boxes.empty());
  // KillTimer returns false for a timer that no longer exists, which shows the job end killed it.
  EXPECT_FALSE(KillTimer(hwndMain, timerPDFSpinner));  // already killed
  std::lock_guard lock(workMu);
  EXPECT_FALSE(workState);
}

TEST_F(MainWindow, JobEndSuccessRestoresTheToolAndCompletesProgress) {
  BoxRecorder rec;
  pdfTool = PDFTool::Merge;
  ASSERT_TRUE(startWork("PDF: merge", {"a.pdf", "b.pdf"}, "merge"));
  pdfTool = PDFTool::Images;  // the user switched tools meanwhile
  pdfBusy = true;
  // Step and progress start mid-way; success must set step 3 and progress 100.
  pdfStep = 2;
  pdfProgress = 60;
  SetTimer(hwndMain, timerPDFSpinner, 100000, nullptr);
  {
    std::lock_guard lock(workerMu);
    workerResult = "%PDF-1.4";
    workerResultName = "a_birlashtirilgan.pdf";
  }
  // The done message brings back Merge although the tool was switched, clears busy and takes the
  // result.
  SendMessageW(hwndMain, msgPDFDone, 0, 0);
  EXPECT_EQ(pdfTool, PDFTool::Merge);
  EXPECT_FALSE(pdfBusy);
  EXPECT_EQ(pdfStep, 3);
  EXPECT_EQ(pdfProgress, 100);
  EXPECT_EQ(pdfStatusKind, StatusKind::Success);
  EXPECT_TRUE(workerResult.empty());
  EXPECT_TRUE(rec.boxes.empty());
  EXPECT_FALSE(KillTimer(hwndMain, timerPDFSpinner));
  std::lock_guard lock(workMu);
  EXPECT_FALSE(workState);
}

TEST_F(MainWindow, JobEndFailureShowsTheWorkersMessage) {
  BoxRecorder rec;
  // A text job: its failure resets step and progress to 0 and shows the worker's error in exactly
  // one error box.
  ASSERT_TRUE(startWork("Transliteratsiya", {"a.docx"}));
  converting = true;
  textStep = 2;
  textProgress = 50;
  SetTimer(hwndMain, timerTextSpinner, 100000, nullptr);
  {
    std::lock_guard lock(workerMu);
    workerFailure = Error{"O‘girish bajarilmadi:\n\nfayl buzilgan"};
  }
  SendMessageW(hwndMain, msgTextFailed, 0, 0);
  EXPECT_FALSE(converting);
  EXPECT_EQ(textStep, 0);
  EXPECT_EQ(textProgress, 0);
  EXPECT_EQ(homeStatusKind, StatusKind::Error);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].caption, "Dokvela");
  EXPECT_EQ(rec.boxes[0].text, "O‘girish bajarilmadi:\n\nfayl buzilgan");
  EXPECT_TRUE(rec.boxes[0].flags & MB_ICONERROR);
  EXPECT_FALSE(KillTimer(hwndMain, timerTextSpinner));
}

TEST_F(MainWindow, EscAndCloseStopWorkAndQuitWithoutDestroying) {
  ASSERT_TRUE(startWork("PDF: merge", {}));
  // The running work's stop token; stop_requested shows that the close steps ran.
  const std::stop_token token = workContext();
  // Neither converting nor pdfBusy is set, so Esc quits even though work was started.
  SendMessageW(hwndMain, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(token.stop_requested());  // the same steps as closing
  EXPECT_TRUE(drainQuit());
  finishWork();

  ASSERT_TRUE(startWork("PDF: merge", {}));
  const std::stop_token token2 = workContext();
  SendMessageW(hwndMain, WM_CLOSE, 0, 0);
  EXPECT_TRUE(token2.stop_requested());
  EXPECT_TRUE(drainQuit());
  // Close only posts a quit, so the shared window survives for later tests.
  EXPECT_TRUE(IsWindow(hwndMain));
  finishWork();

  converting = true;  // Esc during a file conversion does not quit
  SendMessageW(hwndMain, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(drainQuit());
  converting = false;
}

TEST_F(MainWindow, DroppedPathsAreReadAtTheirFullLength) {
  // The middle path is 3 + 300 + 4 = 307 characters, over MAX_PATH, and the last has a non-ASCII
  // letter. Together they exercise the length queries and the UTF-16 to UTF-8 conversion.
  HGLOBAL mem = dropOf({"C:\\docs\\bir.docx", "C:\\" + std::string(300, 'a') + ".pdf", "C:\\docs\\o‘ch.pdf"});
  const auto got = droppedFiles(HDROP(mem));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "C:\\docs\\bir.docx");
  EXPECT_EQ(got[1].size(), 3 + 300 + 4u);
  EXPECT_EQ(got[2], "C:\\docs\\o‘ch.pdf");
  // The test frees the memory itself, since droppedFiles never calls DragFinish.
  GlobalFree(mem);
}

TEST_F(MainWindow, FullRepaintOfTheMaximisedHomePage) {
  // The frame's own paint at exactly 1920 x 1080 is timed in paint/frame_wintest.cpp; this
  // is the whole WM_PAINT (off-screen bitmap, layers, copy) of the maximised window.
  ShowWindow(hwndMain, SW_MAXIMIZE);
  RECT rc;
  GetClientRect(hwndMain, &rc);
  // One repaint before timing keeps first-paint costs out of the average.
  RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int n = 30;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Average milliseconds per repaint over 30 repaints; the figure is printed, not asserted.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
  std::printf("one full repaint (WM_PAINT) of the home page at %ldx%ld: %.2f ms\n", rc.right, rc.bottom, ms);
  // The paint read the client size itself.
  EXPECT_EQ(clientWidth, rc.right);
  EXPECT_EQ(clientHeight, rc.bottom);
  // Restored to the fixture's size so later tests see the usual layout.
  ShowWindow(hwndMain, SW_RESTORE);
  SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
}
