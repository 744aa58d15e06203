// The checks on real edit controls under Wine, against the loopback mocks.
#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "core/base/utf.h"
#include "paint/kit/kit_win.h"
#include "tests/fake_window.h"
#include "tests/mock_services.h"
#include "text/check.h"
#include "text/check_win.h"
#include "text/page_state.h"

namespace {

// Allocates one extra unit for the terminator, then shrinks the string to the count GetWindowTextW
// returns.
std::string textOf(HWND h) {
  std::u16string w(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, u'\0');
  int n = GetWindowTextW(h, reinterpret_cast<wchar_t*>(w.data()), static_cast<int>(w.size()));
  w.resize(static_cast<size_t>(n));
  return fromUTF16(w);
}
void setText(HWND h, const std::string& s) {
  SetWindowTextW(h, reinterpret_cast<const wchar_t*>(toUTF16(s).c_str()));
}

// Two multiline edits on a hidden popup parent, each capped at 500,000 units like the page's
// controls.
struct Controls {
  HWND parent{}, input{}, output{};
  Controls() {
    parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    input = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 200, 200, parent, nullptr, nullptr, nullptr);
    output = CreateWindowExW(0, L"EDIT", L"", style | ES_READONLY, 0, 0, 200, 200, parent, nullptr, nullptr, nullptr);
    SendMessageW(input, EM_SETLIMITTEXT, 500'000, 0);
    SendMessageW(output, EM_SETLIMITTEXT, 500'000, 0);
  }
  ~Controls() { DestroyWindow(parent); }
};

}  // namespace

TEST(CheckWin, ReplaceIsOneUndoAndNeverCuts) {
  Controls c;
  setText(c.input, "Men kitob o‘qidim");
  // The replacement goes in as one edit, so a single EM_UNDO below restores the original sentence.
  ASSERT_TRUE(replaceEditText(c.input, "Men kitobni o‘qidim"));
  EXPECT_EQ(textOf(c.input), "Men kitobni o‘qidim");
  SendMessageW(c.input, EM_UNDO, 0, 0);
  EXPECT_EQ(textOf(c.input), "Men kitob o‘qidim");

  // Pasted text may already be over the 500,000 limit; the correction is not cut to it.
  std::string big;
  // 6,000 lines of 98 letters plus CRLF make 600,000 units, already past the 500,000 cap that
  // setText ignores.
  for (int i = 0; i < 6'000; ++i) big += std::string(98, 'a') + "\r\n";  // short lines keep Wine's wrapping fast
  setText(c.input, big);
  ASSERT_TRUE(replaceEditText(c.input, big + "b"));
  // 600,000 units plus the "b" gives 600,001: the limit was raised, so nothing was cut.
  EXPECT_EQ(GetWindowTextLengthW(c.input), 600'001);
}

TEST(CheckWin, CheckAgainstTheMocksAndApply) {
  Controls c;
  MockTextServices mock;
  useMockTextEndpoints(mock);
  mock.reply("grammar", {200, R"({"success":true,"hasErrors":true,"correctedText":"Men ~kitob~_kitobni_ o‘qidim"})"});
  FakeWindow window;
  textMode = "grammar";
  const std::string& status = textStatus;
  CheckHooks p;
  p.input = [&] { return textOf(c.input); };
  p.output = [&] { return textOf(c.output); };
  p.setOutput = [&](const std::string& s) { setText(c.output, s); };
  // Behaves as the page does: it replaces the input, invalidates the check, empties the output,
  // and reports whether the whole text went in.
  p.replaceInput = [&](const std::string& s) {
    bool whole = replaceEditText(c.input, s);
    invalidateCheck();  // the page's change handling
    setText(c.output, "");
    return whole;
  };
  checkHooks() = p;
  checkCache.clear();

  setText(c.input, "Men kitob o‘qidim");
  startCheck();
  EXPECT_TRUE(checkBusy);
  // The mock replies with tilde and underscore marks, and the output shows only the corrected
  // sentence.
  window.settle();  // the request to the mock, then its result as a UI task
  EXPECT_EQ(status, "Tekshiruv tugadi. Natijani ko‘rib, Qo‘llash tugmasini bosing.");
  EXPECT_EQ(textOf(c.output), "Men kitobni o‘qidim");

  // The toolbar registers the three tabs and both enabled buttons.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 1200, 60);
  SelectObject(dc, bmp);
  proActions.clear();
  drawCheckToolbar(dc, 0, 0, 1000, 60);
  // Five targets: the three mode tabs and the two buttons, which are drawn because the mode is
  // grammar.
  EXPECT_EQ(proActions.size(), 5u);
  DeleteDC(dc);
  DeleteObject(bmp);

  applyCheck();
  EXPECT_EQ(textOf(c.input), "Men kitobni o‘qidim");
  EXPECT_EQ(status, "Tuzatishlar qo‘llandi. Ctrl+Z bilan qaytarish mumkin.");
  // One undo removes the whole correction applied through replaceEditText.
  SendMessageW(c.input, EM_UNDO, 0, 0);
  EXPECT_EQ(textOf(c.input), "Men kitob o‘qidim");
  EXPECT_TRUE(mock.violations().empty()) << ::testing::PrintToString(mock.violations());
  // Resets the shared hooks, mode, status and endpoints so later tests start from the page's
  // initial state.
  checkHooks() = {};
  textMode = "translate";
  textStatus = textStatusStart;
  setEndpointOverrides({});
}
