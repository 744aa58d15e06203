// The help page painted under Wine in the light, dark and blue looks at a normal and a compact
// size, two items open and scrolled: probed pixel by pixel, and written as BMP files into the
// build folder (screenshots/) to be looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "core/base/fs.h"
#include "core/base/picture.h"
#include "core/base/utf_win.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "paint/frame_win.h"
#include "paint/about.h"
#include "paint/help.h"
#include "paint/layout.h"
#include "paint/kit/theme_win.h"
#include "paint/video.h"
#include "paint/video_win.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/test_env.h"

namespace {

class HelpPaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    ASSERT_TRUE(ensureTestMainWindow());
  }
  static void TearDownTestSuite() {
    currentPage = Page::Home;
    helpOpen = {};
    helpScroll = 0;
    applyTheme("Blue");
  }
  static void size(int w, int h) {
    SetWindowPos(hwndMain, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE);
    RECT rc;
    GetClientRect(hwndMain, &rc);
    clientWidth = rc.right;
    clientHeight = rc.bottom;
  }
  // Paints the frame into a memory bitmap, writes it and returns the pixel at (px, py).
  static COLORREF shoot(const std::string& name, int px, int py) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, clientWidth, clientHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    drawBackground(dc);
    drawMain(dc);
    EXPECT_TRUE(writeBMP24(screenshotPath(name), capturePicture(dc, 0, 0, clientWidth, clientHeight)));
    const COLORREF c = GetPixel(dc, px, py);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return c;
  }
};

}  // namespace

TEST_F(HelpPaint, TwoItemsOpenAndScrolledInThreeLooks) {
  currentPage = Page::Help;
  hoverID = 0;
  struct Size {
    int w, h;
    const char* name;
  } sizes[] = {{1400, 900, "normal"}, {1100, 760, "compact"}};
  for (const Size& s : sizes) {
    size(s.w, s.h);
    for (const char* look : {"Light", "Dark", "Blue"}) {
      applyTheme(look);
      helpOpen = {};
      helpOpen[0] = helpOpen[4] = true;
      helpScroll = 0;
      // Paint once to lay the page out, then probe the open arrow of item 0: it points up in the
      // accent colour whatever the look (its centre and the tip above it are filled).
      shoot(std::string("help-") + s.name + "-" + look + "-top", 0, 0);
      EXPECT_GT(helpContentHeight, helpViewportRect.H) << look;  // both bodies make it scroll
      // The maker's phone number is not known: no phone card, the Telegram card in its place.
      EXPECT_EQ(helpPhoneRect, Rect{}) << look;
      EXPECT_EQ(helpTelegramRect.X, helpViewportRect.X + helpMetrics(compactUI()).photo + 44) << look;
      const Rect arrow = helpItemRects[0];
      const int cx = arrow.X - 2 + arrow.W + 14 - 64 + 17, cy = arrow.Y + arrow.H / 2;
      EXPECT_EQ(shoot("probe", cx, cy - 2), RGB(37, 99, 235)) << look << " " << s.name;
      EXPECT_NE(shoot("probe", cx, cy + 5), RGB(37, 99, 235)) << look << " " << s.name;  // below the base
      helpScroll = 200;
      shoot(std::string("help-") + s.name + "-" + look + "-scrolled", 0, 0);
      EXPECT_EQ(helpItemRects[0].Y, arrow.Y - 200);
      // Scrolled past the end, the paint clamps to the last measured height.
      helpScroll = 100000;
      shoot(std::string("help-") + s.name + "-" + look + "-end", 0, 0);
      EXPECT_EQ(helpScroll, helpContentHeight - helpViewportRect.H);
    }
  }
}

TEST_F(HelpPaint, AboutPageInThreeLooks) {
  currentPage = Page::About;
  hoverID = hoverAboutContact + 1;
  for (auto [w, h, name] : {std::tuple{1400, 900, "normal"}, std::tuple{1100, 760, "compact"}}) {
    size(w, h);
    for (const char* look : {"Light", "Dark", "Blue"}) {
      applyTheme(look);
      shoot(std::string("about-") + name + "-" + look, 0, 0);
      // The contact cards lie inside the page, side by side.
      EXPECT_GT(aboutContactRects[3].X, aboutContactRects[0].X);
      EXPECT_LE(aboutContactRects[3].X + aboutContactRects[3].W, clientWidth);
      EXPECT_LE(aboutContactRects[3].Y + aboutContactRects[3].H, clientHeight);
      // The contact glyphs keep their own colours in every look.
      const Rect c = aboutContactRects[0];
      EXPECT_EQ(shoot("probe", c.X + 10 + 13, c.Y + 15 + 3), RGB(30, 107, 220)) << look;  // the phone glyph's box
    }
  }
  hoverID = 0;
}

TEST_F(HelpPaint, VideoPageInThreeLooks) {
  currentPage = Page::Video;
  hoverID = hoverVideoCourse + 1;
  for (auto [w, h, name] : {std::tuple{1400, 900, "normal"}, std::tuple{1100, 760, "compact"}}) {
    size(w, h);
    for (const char* look : {"Light", "Dark", "Blue"}) {
      applyTheme(look);
      shoot(std::string("video-") + name + "-" + look, 0, 0);
      const Rect c = videoCourseRects[0];
      HDC screen = GetDC(nullptr);
      const int ph = videoCardLayoutOf(screen, c, 0).posterH;
      ReleaseDC(nullptr, screen);
      // The red play button in the middle of the first poster keeps its colour in every look.
      EXPECT_EQ(shoot("probe", c.X + 8 + (c.W - 16) / 2 - 25, c.Y + 8 + ph - 45), RGB(255, 0, 0)) << look;
      EXPECT_LE(videoTelegramRect.X + videoTelegramRect.W, clientWidth);
    }
  }
  hoverID = 0;
}
