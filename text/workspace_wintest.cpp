// The text workspace on the real main window under Wine: typing into the input control, the
// debounce, Cyrillic words that Wine's text shaping got wrong, the draft across a restart of the
// controls, the clipboard hotkeys through the real clipboard, and a 500,000-character input that
// never makes the UI thread wait.
#include <windows.h>
#include <usp10.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/shared/dialogs.h"
#include "core/base/fs.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/startup_win.h"
#include "core/base/utf.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "paint/kit/kit_win.h"
#include "paint/textpage_win.h"
#include "paint/kit/theme.h"
#include "paint/kit/theme_win.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/ui_script_win.h"
#include "tests/test_env.h"
#include "text/clipboard.h"
#include "text/clipboard_win.h"
#include "text/stores.h"
#include "text/translate.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

namespace {
using Clock = std::chrono::steady_clock;

class TextWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    const std::u16string dir = toUTF16(config.path());
    SetEnvironmentVariableW(L"APPDATA", reinterpret_cast<const wchar_t*>(dir.c_str()));
    if (hwndMain) return;
    ASSERT_TRUE(createTestMainWindow());
    applyTheme("Blue");
    createTextControls();
    ASSERT_TRUE(hwndTextInput && hwndTextOutput);
    SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
    currentPage = Page::Text;
    UpdateWindow(hwndMain);
  }
  void SetUp() override {
    textMode = "translate";
    textDirection = Direction::LatToCyr;
    proSettings = ProSettings{};
    clipboardBusy = false;
    setWindowString(hwndTextInput, "");
    setWindowString(hwndTextOutput, "");
    pumpFor(std::chrono::milliseconds(0));
    KillTimer(hwndMain, timerTextDebounce);
    textBusy = false;
  }
  // Dispatches messages until done() holds or the time is up; false on time-out.
  static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return pumpMessagesUntil(done, limit);
  }
  static void pumpFor(std::chrono::milliseconds d) { pumpUntil([] { return false; }, d); }
  static void typeChars(std::u16string_view text) {
    for (char16_t c : text) SendMessageW(hwndTextInput, WM_CHAR, WPARAM(c), 1);
  }
  static std::string output() { return windowString(hwndTextOutput); }
};

struct BoxRecorder {
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{.messageBox = [this](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return 1;
  }}};
};

TEST_F(TextWindow, TypedTextIsConvertedAfterThePause) {
  SetFocus(hwndTextInput);
  typeChars(u"Salom, ");
  pumpFor(std::chrono::milliseconds(150));
  typeChars(u"o‘zbek tili");
  EXPECT_EQ(windowString(hwndTextInput), "Salom, o‘zbek tili");
  EXPECT_EQ(textStatus, textStatusWaiting);
  pumpFor(std::chrono::milliseconds(200));  // less than the debounce since the last key
  EXPECT_EQ(output(), "");
  ASSERT_TRUE(pumpUntil([] { return !output().empty(); }));
  EXPECT_EQ(output(), "Салом, ўзбек тили");
  EXPECT_EQ(textStatus, textStatusDoneSmart);

  // Lone line feeds pasted in become CR LF in the control.
  typeChars(u"\r");
  EXPECT_EQ(windowString(hwndTextInput), "Salom, o‘zbek tili\r\n");
  ASSERT_TRUE(pumpUntil([] { return textStatus == textStatusDoneSmart && output().ends_with("\r\n"); }));
}

TEST_F(TextWindow, CyrillicToLatinThroughTheCard) {
  setWindowString(hwndTextInput, "Ўзбекистон — гўзал юрт.");
  scheduleText();
  ASSERT_TRUE(pumpUntil([] { return textStatus == textStatusDoneSmart; }));
  chooseTextDirection(Direction::CyrToLat);
  ASSERT_TRUE(pumpUntil([] { return output() == "O‘zbekiston — go‘zal yurt."; })) << output();
}

// The glyphs Uniscribe gives the edit controls' font for text, in order, and their offsets from
// where their advances put them; empty when shaping fails.
struct ShapedText {
  std::vector<WORD> glyphs;
  std::vector<GOFFSET> offsets;
};
ShapedText shapeAsTheControlsDo(HDC dc, std::wstring_view text) {
  ShapedText out;
  std::vector<SCRIPT_ITEM> items(text.size() + 1);
  int count = 0;
  if (ScriptItemize(text.data(), int(text.size()), int(items.size()), nullptr, nullptr, items.data(), &count) != S_OK)
    return {};
  SCRIPT_CACHE cache = nullptr;
  for (int i = 0; i < count; ++i) {
    const int start = items[size_t(i)].iCharPos, len = items[size_t(i) + 1].iCharPos - start;
    std::vector<WORD> glyphs(static_cast<size_t>(len) * 3 / 2 + 16), clusters(static_cast<size_t>(len));
    std::vector<SCRIPT_VISATTR> vis(glyphs.size());
    int n = 0;
    if (ScriptShape(dc, &cache, text.data() + start, len, int(glyphs.size()), &items[size_t(i)].a, glyphs.data(),
                    clusters.data(), vis.data(), &n) != S_OK)
      return {};
    std::vector<int> advances(static_cast<size_t>(n));
    std::vector<GOFFSET> offsets(static_cast<size_t>(n));
    ABC abc{};
    if (ScriptPlace(dc, &cache, glyphs.data(), n, vis.data(), &items[size_t(i)].a, advances.data(), offsets.data(),
                    &abc) != S_OK)
      return {};
    out.glyphs.insert(out.glyphs.end(), glyphs.begin(), glyphs.begin() + n);
    out.offsets.insert(out.offsets.end(), offsets.begin(), offsets.end());
  }
  ScriptFreeCache(&cache);
  return out;
}

// Wine shapes the edit controls' text with the UI font's OpenType tables. The substitute for
// "Segoe UI" used to be a font whose Cyrillic positioning Wine misapplies: "зд" came out small
// and raised, and painting such words could crash the program in gdi32. Both directions are
// painted for real, then the words are shaped as the controls shape them.
TEST_F(TextWindow, CyrillicZdIsPaintedPlainInBothDirections) {
  struct Case {
    Direction direction;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {Direction::LatToCyr, "sizdan, poyezd, s’yezd", "сиздан, поезд, съезд"},
      {Direction::CyrToLat, "сиздан, поезд, съезд", "sizdan, poyezd, s’yezd"},
  };
  currentPage = Page::Text;
  for (const Case& c : cases) {
    chooseTextDirection(c.direction);
    setWindowString(hwndTextInput, c.input);
    scheduleText();
    ASSERT_TRUE(pumpUntil([&] { return output() == c.output; })) << codeOf(c.direction) << ": " << output();
    RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpFor(std::chrono::milliseconds(100));
    // Still here, the controls alive and holding the words, and the words drawn: the output
    // control, painted once more into a white bitmap, shows more than its background.
    ASSERT_TRUE(IsWindow(hwndTextInput) && IsWindow(hwndTextOutput)) << codeOf(c.direction);
    EXPECT_EQ(windowString(hwndTextInput), c.input);
    EXPECT_EQ(output(), c.output);
    RECT r{};
    GetClientRect(hwndTextOutput, &r);
    HDC dc = GetDC(hwndTextOutput);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
    HGDIOBJ was = SelectObject(mem, bitmap);
    FillRect(mem, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SendMessageW(hwndTextOutput, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT);
    const Picture shown = capturePicture(mem, 0, 0, r.right, r.bottom);
    SelectObject(mem, was);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(hwndTextOutput, dc);
    // The background is the most common colour; the letters are the pixels of other colours.
    std::map<uint32_t, size_t> colours;
    for (size_t i = 0; i + 3 < shown.rgba.size(); i += 4)
      ++colours[uint32_t(shown.rgba[i]) << 16 | uint32_t(shown.rgba[i + 1]) << 8 | shown.rgba[i + 2]];
    size_t background = 0;
    for (const auto& [colour, count] : colours) background = std::max(background, count);
    EXPECT_GT(shown.rgba.size() / 4 - background, 100u) << codeOf(c.direction);
  }

  HDC dc = GetDC(hwndTextOutput);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(hwndTextOutput, WM_GETFONT, 0, 0)));
  // The font has every Uzbek letter.
  const std::wstring letters = L"ЎўҒғҚқҲҳʻ‘’";
  std::vector<WORD> found(letters.size());
  GetGlyphIndicesW(dc, letters.c_str(), int(letters.size()), found.data(), GGI_MARK_NONEXISTING_GLYPHS);
  for (size_t i = 0; i < letters.size(); ++i)
    EXPECT_NE(found[i], 0xFFFF) << "U+" << std::hex << unsigned(letters[i]) << " is missing";
  // Shaping keeps each letter's own glyph (nothing swapped for a small form) and leaves every
  // glyph where its advance puts it (nothing raised).
  const std::wstring words = L"сиздан, поезд, съезд, биздан, кўздан, издан";
  std::vector<WORD> plain(words.size());
  GetGlyphIndicesW(dc, words.c_str(), int(words.size()), plain.data(), 0);
  const ShapedText shaped = shapeAsTheControlsDo(dc, words);
  SelectObject(dc, old);
  ReleaseDC(hwndTextOutput, dc);
  EXPECT_EQ(shaped.glyphs, plain);
  for (size_t i = 0; i < shaped.offsets.size(); ++i)
    EXPECT_TRUE(shaped.offsets[i].du == 0 && shaped.offsets[i].dv == 0)
        << "glyph " << i << " moved by (" << shaped.offsets[i].du << ", " << shaped.offsets[i].dv << ")";
}

TEST_F(TextWindow, EditControlsTakeTheThemedColours) {
  HDC dc = GetDC(hwndTextInput);
  const LRESULT r = SendMessageW(hwndMain, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(hwndTextInput));
  EXPECT_EQ(HBRUSH(r), editBrush);
  EXPECT_EQ(GetTextColor(dc), themeTextFor(RGB(30, 60, 110), darkTheme));
  ReleaseDC(hwndTextInput, dc);
}

TEST_F(TextWindow, DraftSurvivesARestart) {
  // Set as a paste sets it: a multi-line control does not notify a change of its whole text.
  setWindowString(hwndTextInput, "Qish keldi,\nqor yog‘di.");
  scheduleText();
  ASSERT_TRUE(draftTimerArmed);
  // The 500 ms draft timer fired, and the conversion of this text is shown.
  ASSERT_TRUE(pumpUntil([] { return !draftTimerArmed && textStatus == textStatusDoneSmart; }));
  std::optional<TextDraft> saved = readDraft(enhancedPath(draftFileName));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Text, "Qish keldi,\r\nqor yog‘di.");

  // A new start: fresh controls, the draft restored, nothing converted.
  DestroyWindow(hwndTextInput);
  DestroyWindow(hwndTextOutput);
  createTextControls();
  textStatus = std::string(textStatusStart);
  const long long gen = textGen;
  restoreDraft();
  EXPECT_EQ(windowString(hwndTextInput), "Qish keldi,\r\nqor yog‘di.");
  EXPECT_EQ(textStatus, textStatusDraftRestored);
  pumpFor(std::chrono::milliseconds(600));
  EXPECT_EQ(textGen, gen);
  EXPECT_EQ(output(), "");
}

TEST_F(TextWindow, HotkeyConvertsTheRealClipboardInPlace) {
  BoxRecorder rec;
  ASSERT_TRUE(systemWriteClipboard("Toshkent shahri"));
  SendMessageW(hwndMain, WM_HOTKEY, hotkeyToCyrillic, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'K'));
  EXPECT_TRUE(clipboardBusy);
  SendMessageW(hwndMain, WM_HOTKEY, hotkeyToCyrillic, 0);  // dropped: one at a time
  ASSERT_TRUE(pumpUntil([] { return !clipboardBusy; }));
  EXPECT_EQ(systemReadClipboard().value_or("<error>"), "Тошкент шаҳри");

  SendMessageW(hwndMain, WM_HOTKEY, hotkeyToLatin, 0);
  ASSERT_TRUE(pumpUntil([] { return !clipboardBusy; }));
  EXPECT_EQ(systemReadClipboard().value_or("<error>"), "Toshkent shahri");
  EXPECT_TRUE(rec.boxes.empty());

  // Copying something else meanwhile keeps the new text.
  SendMessageW(hwndMain, WM_HOTKEY, hotkeyToCyrillic, 0);
  ASSERT_TRUE(systemWriteClipboard("yangi"));
  ASSERT_TRUE(pumpUntil([] { return !clipboardBusy; }));
  EXPECT_EQ(systemReadClipboard().value_or("<error>"), "yangi");
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, clipboardChanged);
}

TEST_F(TextWindow, ClipboardEdges) {
  BoxRecorder rec;
  // A picture only.
  ASSERT_TRUE(OpenClipboard(hwndMain));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, CreateBitmap(1, 1, 1, 32, nullptr));
  CloseClipboard();
  auto none = systemReadClipboard();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), clipboardNoText);
  SendMessageW(hwndMain, WM_HOTKEY, hotkeyToLatin, 0);
  EXPECT_FALSE(clipboardBusy);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, clipboardNoText);

  // A NUL inside: read up to it; written without it.
  ASSERT_TRUE(systemWriteClipboard(std::string("bir\0ikki", 8)));
  EXPECT_EQ(systemReadClipboard().value_or("<error>"), "birikki");
  const std::u16string units = u"abc\0def";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (units.size() + 1) * 2);
  memcpy(GlobalLock(block), units.c_str(), (units.size() + 1) * 2);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(hwndMain));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  EXPECT_EQ(systemReadClipboard().value_or("<error>"), "abc");

  // Over 4 MiB.
  ASSERT_TRUE(systemWriteClipboard(std::string(clipboardMaxBytes / 2, 'a')));
  auto big = systemReadClipboard();
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(), clipboardTooLarge);
}

TEST_F(TextWindow, PasteAndCopyButtons) {
  ASSERT_TRUE(systemWriteClipboard("bir\nikki"));
  pasteText();
  EXPECT_EQ(windowString(hwndTextInput), "bir\r\nikki");
  ASSERT_TRUE(pumpUntil([] { return !output().empty(); }));
  copyText();
  EXPECT_EQ(systemReadClipboard().value_or("<error>"), "бир\r\nикки");
}

TEST_F(TextWindow, HotkeysRegisterAndYieldToAnotherHolder) {
  BoxRecorder rec;
  applyHotkeys(true);
  EXPECT_TRUE(proSettings.Hotkeys);
  applyHotkeys(false);
  EXPECT_FALSE(proSettings.Hotkeys);

  // Another window (another running copy) holds Ctrl+Alt+K.
  HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(RegisterHotKey(other, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'K'));
  applyHotkeys(true);
  EXPECT_FALSE(proSettings.Hotkeys);
  EXPECT_TRUE(proSettings.HotkeysWanted);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, hotkeysTaken);
  // Neither of ours stays registered: Ctrl+Alt+L is free for anyone.
  EXPECT_TRUE(RegisterHotKey(other, 2, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'L'));
  UnregisterHotKey(other, 1);
  UnregisterHotKey(other, 2);
  DestroyWindow(other);
}

// 500,000 characters: a keystroke returns at once and the conversion runs off the UI thread.
TEST_F(TextWindow, HalfAMillionCharactersStayResponsive) {
  // Lines of ten words, 71 characters each with their CR LF. (Wine's edit control wraps one
  // unbroken paragraph in quadratic time; text with line breaks is set in linear time.)
  std::string line;
  for (int i = 0; i < 10; ++i) line += i ? " o‘zbek" : "o‘zbek";
  line += "\n";
  std::string big;
  constexpr size_t lines = 499999 / 71;
  for (size_t i = 0; i < lines; ++i) big += line;
  big.append(499999 % 71, 'a');
  auto t = Clock::now();
  setWindowString(hwndTextInput, big);
  std::printf("setting 499,999 characters: %.1f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  std::fflush(stdout);
  scheduleText();
  ASSERT_TRUE(pumpUntil([] { return textStatus == textStatusDoneSmart; }, std::chrono::seconds(60)));

  SetFocus(hwndTextInput);
  SendMessageW(hwndTextInput, EM_SETSEL, WPARAM(-1), LPARAM(-1));
  const auto t0 = Clock::now();
  typeChars(u"x");
  const auto keyDone = Clock::now();
  // The control's limit counts CR LF as two; the counter, as the one character typed.
  EXPECT_EQ(windowCharacters(hwndTextInput), 500000u - lines);
  beginText();  // the debounce's end, now
  const auto begun = Clock::now();
  EXPECT_EQ(textStatus, textStatusConverting);  // beginText handed the conversion off the UI thread
  // While the conversion runs the UI thread goes on handling messages.
  int handled = 0;
  ASSERT_TRUE(pumpUntil(
      [&] {
        SendMessageW(hwndMain, WM_NULL, 0, 0);
        ++handled;
        return textStatus == textStatusDoneSmart;
      },
      std::chrono::seconds(60)));
  const auto done = Clock::now();
  const std::string in = windowString(hwndTextInput);
  // The engine's own time on this text, for the figures.
  const auto a = Clock::now();
  const std::string want = smartText(in, Direction::LatToCyr, SmartOptions{true, true, proSettings.Rules});
  const double convertMs = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
  EXPECT_EQ(output(), windowLineEnds(want));
  typeChars(u"y");  // the limit: a 500,001st character is refused
  EXPECT_EQ(windowCharacters(hwndTextInput), 500000u - lines);
  auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("500,000 characters: keystroke %.1f ms, beginText on the UI thread %.1f ms, the engine "
              "alone %.1f ms, to the shown result %.1f ms, %d messages handled meanwhile\n",
              ms(keyDone - t0), ms(begun - keyDone), convertMs, ms(done - keyDone), handled);
}
}  // namespace
