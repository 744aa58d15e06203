/*
 * Unit tests of the window-free decisions: mouse and wheel word decoding, wheel notches and scroll
 * clamping, drop routing, the Esc action and the spinner step. Each table row is checked in a
 * loop, with its inputs streamed when it fails.
 */
#include "core/wndproc.h"

#include <gtest/gtest.h>

#include "core/shared/messages.h"

TEST(WndProcArgs, SignedWordsOfMouseAndWheelMessages) {
  // 0x00C80064 has low word 0x64 = 100 as x and high word 0xC8 = 200 as y.
  EXPECT_EQ(pointFromLParam(0x00C8'0064), (Point{100, 200}));
  EXPECT_EQ(pointFromLParam(0xFFFF'FFFF), (Point{-1, -1}));  // left of and above the client area
  // uint16_t(-120) puts 0xFF88 in the high word; the low-word key flags (8) do not change the
  // delta.
  EXPECT_EQ(wheelDelta(uint64_t(uint16_t(-120)) << 16 | 0x0008), -120);
  EXPECT_EQ(wheelDelta(uint64_t(240) << 16), 240);
  struct Case {
    int delta, notches;
  } cases[] = {{120, 1}, {240, 2}, {60, 0}, {119, 0}, {-60, 0}, {-120, -1}, {-250, -2}};
  for (const auto& c : cases) EXPECT_EQ(wheelNotches(c.delta), c.notches) << c.delta;
}

TEST(WndProcWheel, ScrollArithmetic) {
  struct Case {
    // A notch down (negative delta) adds one step to the offset, and the result is clamped to
    // 0..max. For example, 480 + 2 × 72 = 624 is clamped to 500, and a negative max gives 0.
    int offset, delta, step, max, want;
  } cases[] = {
      {0, -120, helpWheelStep, 500, 72},       // a notch down on the help page: 72 px
      {0, -120, settingsWheelStep, 500, 48},   // on the general settings tab: 48 px
      {100, -60, helpWheelStep, 500, 100},     // half a notch scrolls nothing
      {0, 120, helpWheelStep, 500, 0},         // up at the top stays at 0
      {480, -240, helpWheelStep, 500, 500},    // clamped at the end
      {100, -120, helpWheelStep, -30, 0},      // content shorter than the viewport
  };
  for (const auto& c : cases)
    EXPECT_EQ(wheelScroll(c.offset, wheelNotches(c.delta), c.step, c.max), c.want) << c.offset << " " << c.delta;
  // A delta of 1 zooms a full 15% step just as 120 does, so the delta's sign, not its size, picks
  // in or out.
  EXPECT_DOUBLE_EQ(editorWheelZoom(1.0, 120), 1.15);
  EXPECT_DOUBLE_EQ(editorWheelZoom(1.0, 1), 1.15);
  EXPECT_DOUBLE_EQ(editorWheelZoom(1.0, -120), 0.85);
}

TEST(WndProcDrops, RoutingTable) {
  using R = DropRoute;
  struct Case {
    Page page;
    PDFTool tool;
    bool converting, pdfBusy, ocrBusy;
    size_t n;
    R want;
  } cases[] = {
      {Page::Home, PDFTool::Images, false, false, false, 3, R::Home},
      {Page::Home, PDFTool::Images, false, false, false, 0, R::Ignore},
      {Page::Home, PDFTool::Images, true, false, false, 1, R::Ignore},
      {Page::PDF, PDFTool::Office, false, false, false, 2, R::Office},
      {Page::PDF, PDFTool::Merge, false, false, false, 2, R::Merge},
      {Page::PDF, PDFTool::Compress, false, false, false, 1, R::Compress},
      {Page::PDF, PDFTool::Convert, false, false, false, 1, R::Convert},
      {Page::PDF, PDFTool::Edit, false, false, false, 1, R::Edit},
      {Page::PDF, PDFTool::Images, false, false, false, 1, R::Images},
      {Page::PDF, PDFTool::Office, false, true, false, 1, R::Ignore},
      {Page::PDF, PDFTool::OCR, false, true, false, 1, R::OCR},   // the OCR tool takes drops during a PDF job
      {Page::PDF, PDFTool::OCR, true, false, false, 1, R::OCR},
      {Page::PDF, PDFTool::OCR, false, false, true, 1, R::Ignore},
      {Page::Text, PDFTool::Images, false, false, false, 1, R::Ignore},
      {Page::Settings, PDFTool::Office, false, false, false, 1, R::Ignore},
  };
  for (const auto& c : cases) {
    // Built in DropContext's field order: page, tool, converting, pdfBusy, ocrBusy and path count.
    DropContext ctx{c.page, c.tool, c.converting, c.pdfBusy, c.ocrBusy, c.n};
    EXPECT_EQ(dropRoute(ctx), c.want) << codeOf(c.page) << " " << codeOf(c.tool);
  }
}

TEST(WndProcKeys, EscapeAndSpinner) {
  EXPECT_EQ(escapeAction(true, true, false), EscapeAction::CloseResetDialog);
  EXPECT_EQ(escapeAction(false, false, false), EscapeAction::Quit);
  EXPECT_EQ(escapeAction(false, true, false), EscapeAction::Default);
  EXPECT_EQ(escapeAction(false, false, true), EscapeAction::Default);
  // Frame 11 wraps to 0 because frames run modulo 12.
  EXPECT_EQ(nextSpinnerFrame(11, true), 0);
  EXPECT_EQ(nextSpinnerFrame(4, true), 5);
  EXPECT_EQ(nextSpinnerFrame(4, false), 4);
}
