#include "text/clipboard.h"

#include <gtest/gtest.h>

#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "text/workspace_test_env.h"

TEST(ClipboardBlock, TextUpToTheFirstNulAndTheSizeLimit) {
  struct Case {
    std::u16string units;
    size_t bytes;  // the block's size as the system reports it
    std::string want;
    bool ok;
  } cases[] = {
      {u"Salom\0", 12, "Salom", true},
      {std::u16string(u"bir\0ikki\0", 9), 18, "bir", true},
      {u"abc", 6, "abc", true},            // no NUL: the whole block
      {u"abcd", 5, "ab", true},            // an odd size: whole units only
      {u"\0", 2, "", true},
      {u"ўғқҳ\0", 10, "ўғқҳ", true},
  };
  for (const auto& c : cases) {
    auto r = clipboardBlockText(c.units.data(), c.bytes);
    ASSERT_EQ(bool(r), c.ok);
    EXPECT_EQ(*r, c.want);
  }
  std::u16string big(clipboardMaxBytes / 2 + 1, u'a');
  EXPECT_TRUE(clipboardBlockText(big.data(), clipboardMaxBytes));  // exactly 4 MiB is fine
  auto over = clipboardBlockText(big.data(), clipboardMaxBytes + 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), clipboardTooLarge);
}

TEST(ClipboardBlock, WrittenWithoutNulsAndEndedByOne) {
  EXPECT_EQ(clipboardBlockFor(std::string("a\0b", 3)), std::u16string(u"ab\0", 3));
  EXPECT_EQ(clipboardBlockFor(""), std::u16string(1, u'\0'));
  EXPECT_EQ(clipboardBlockFor("Қ"), std::u16string(u"Қ\0", 2));
}

using ClipboardTest = WorkspaceTest;

TEST_F(ClipboardTest, HotkeyConvertsTheClipboardInPlace) {
  clipboard = "Salom, dunyo!";
  globalTranslate(Direction::LatToCyr);
  EXPECT_TRUE(clipboardBusy);
  EXPECT_EQ(clipboardSeq, sequence);
  settle();
  EXPECT_EQ(clipboard, "Салом, дунё!");
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(clipboardBusy);

  globalTranslate(Direction::CyrToLat);
  settle();
  EXPECT_EQ(clipboard, "Salom, dunyo!");
}

TEST_F(ClipboardTest, ASecondPressDuringAConversionIsDropped) {
  clipboard = "kitob";
  globalTranslate(Direction::LatToCyr);
  globalTranslate(Direction::LatToCyr);
  EXPECT_EQ(background.size(), 1u);
  settle();
  EXPECT_EQ(clipboard, "китоб");
}

TEST_F(ClipboardTest, ANewCopyDuringTheConversionIsKept) {
  BoxRecorder rec;
  clipboard = "kitob";
  globalTranslate(Direction::LatToCyr);
  runBackground();
  clipboard = "yangi matn";  // the user copies something else
  ++sequence;
  runUITasks();
  EXPECT_EQ(clipboard, "yangi matn");
  EXPECT_EQ(beeps, 0);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, clipboardChanged);
  EXPECT_EQ(rec.boxes[0].caption, "Dokvela");
  EXPECT_TRUE(rec.boxes[0].flags & mbIconInformation);
  EXPECT_FALSE(clipboardBusy);
}

TEST_F(ClipboardTest, ErrorsGoToAnErrorBox) {
  BoxRecorder rec;
  clipboardError = std::string(clipboardNoText);  // an image only
  globalTranslate(Direction::CyrToLat);
  EXPECT_FALSE(clipboardBusy);
  EXPECT_TRUE(background.empty());

  clipboardError.reset();
  clipboard = "matn";
  proSettings.Smart = false;
  TavrexaMock tavrexa;
  tavrexa.mock.textStatus = 500;
  globalTranslate(Direction::LatToCyr);
  settle();
  EXPECT_EQ(clipboard, "matn");
  EXPECT_FALSE(clipboardBusy);

  clipboardHooks().write = [](std::string_view) -> Status { return fail(std::string(clipboardBusyWrite)); };
  tavrexa.mock.textStatus = 200;
  globalTranslate(Direction::LatToCyr);
  settle();
  EXPECT_EQ(beeps, 0);

  ASSERT_EQ(rec.boxes.size(), 3u);
  EXPECT_EQ(rec.boxes[0].text, clipboardNoText);
  EXPECT_EQ(rec.boxes[1].text, std::string(refusedSentence) + "\n\nTexnik ma’lumot: Tavrexa: HTTP 500");
  EXPECT_EQ(rec.boxes[2].text, clipboardBusyWrite);
  for (const auto& b : rec.boxes) EXPECT_TRUE(b.flags & mbIconError);
}

// With the local engine off and no text service in this build, the box says what would work.
TEST_F(ClipboardTest, AHotkeyWithoutTheServiceNamesTheLocalEngine) {
  BoxRecorder rec;
  setEndpointOverrides({});
  proSettings.Smart = false;
  clipboard = "kitob";
  globalTranslate(Direction::LatToCyr);
  settle();
  EXPECT_EQ(clipboard, "kitob");
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, clipboardServiceNotSetUp);
  EXPECT_TRUE(rec.boxes[0].flags & mbIconError);
  EXPECT_FALSE(clipboardBusy);
}

// A conversion that cannot start (or throws) says why, and the next press converts again.
TEST_F(ClipboardTest, AConversionThatCannotRunLeavesTheHotkeysWorking) {
  BoxRecorder rec;
  clipboard = "kitob";
  window.noThreads = true;
  globalTranslate(Direction::LatToCyr);
  runUITasks();
  EXPECT_FALSE(clipboardBusy);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, "Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi.");

  window.noThreads = false;
  globalTranslate(Direction::LatToCyr);
  settle();
  EXPECT_EQ(clipboard, "китоб");
  EXPECT_EQ(beeps, 1);
}

TEST_F(ClipboardTest, HotkeyRegistration) {
  BoxRecorder rec;
  applyHotkeys(true);
  EXPECT_TRUE(proSettings.Hotkeys);
  EXPECT_EQ(registered.size(), 2u);
  applyHotkeys(false);
  EXPECT_FALSE(proSettings.Hotkeys);
  EXPECT_FALSE(proSettings.HotkeysWanted);
  EXPECT_TRUE(registered.empty());

  takenByOthers[hotkeyToCyrillic] = true;
  applyHotkeys(true);
  EXPECT_FALSE(proSettings.Hotkeys);
  EXPECT_TRUE(registered.empty());  // neither stays registered
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, hotkeysTaken);
}

// While another running copy holds the claim on the keys, a copy registers nothing and says
// nothing; the stored choice stays on. With the claim free, keys another program holds are told
// in the box, and the claim is let go again.
TEST_F(ClipboardTest, AnotherCopysKeysAreNotAnotherProgramsKeys) {
  BoxRecorder rec;
  bool otherCopy = true, claimed = false;
  clipboardHooks().claimKeys = [&] {
    if (!otherCopy) claimed = true;
    return claimed;
  };
  clipboardHooks().releaseKeys = [&] { claimed = false; };
  applyHotkeys(true);
  EXPECT_FALSE(proSettings.Hotkeys);
  EXPECT_TRUE(proSettings.HotkeysWanted);
  EXPECT_TRUE(registered.empty());
  EXPECT_TRUE(rec.boxes.empty()) << rec.boxes[0].text;

  otherCopy = false;
  takenByOthers[hotkeyToLatin] = true;
  applyHotkeys(true);
  EXPECT_FALSE(claimed) << "a failed registration lets the claim go";
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, hotkeysTaken);

  takenByOthers.clear();
  applyHotkeys(true);
  EXPECT_TRUE(proSettings.Hotkeys);
  EXPECT_TRUE(claimed);
  applyHotkeys(false);
  EXPECT_FALSE(claimed) << "turned off, the keys are another copy's to take";
  EXPECT_EQ(rec.boxes.size(), 1u);
}

TEST_F(ClipboardTest, AFailedRegistrationKeepsTheStoredChoice) {
  BoxRecorder rec;
  write(proPath(), R"({"hotkeys": true})");
  loadPro();
  takenByOthers[hotkeyToLatin] = true;  // another running copy holds Ctrl+Alt+L
  applyHotkeys(proSettings.Hotkeys);
  EXPECT_FALSE(proSettings.Hotkeys);
  proSettings.Smart = false;  // any later save of the settings
  savePro();
  loadPro();
  EXPECT_TRUE(proSettings.Hotkeys);  // the next start tries again

  takenByOthers.clear();
  applyHotkeys(true);
  applyHotkeys(false);  // the user turns them off
  savePro();
  loadPro();
  EXPECT_FALSE(proSettings.Hotkeys);
}

// The keys pass to the copy that remains: while another copy holds the claim, its timer tries
// again and takes nothing; once the claim is free, it registers both when the file stores the
// switch on, and when the copy that let go was switched off (and stored that), it leaves them
// and its switch follows the file. No box either way.
TEST_F(ClipboardTest, AnotherCopysKeysPassToThisCopyWhenItLetsThemGo) {
  BoxRecorder rec;
  for (const bool storedOn : {true, false}) {
    SCOPED_TRACE(storedOn ? "stored on" : "stored off there");
    bool otherCopy = true, claimed = false;
    clipboardHooks().claimKeys = [&] {
      if (!otherCopy) claimed = true;
      return claimed;
    };
    clipboardHooks().releaseKeys = [&] { claimed = false; };
    write(proPath(), R"({"hotkeys": true})");
    loadPro();
    applyHotkeys(proSettings.Hotkeys);
    ASSERT_TRUE(window.timerRunning(timerHotkeysClaim));
    EXPECT_EQ(timers[timerHotkeysClaim], hotkeysClaimRetryMs);
    retryHotkeysClaim();
    EXPECT_TRUE(registered.empty()) << "the other copy holds them still";
    EXPECT_TRUE(window.timerRunning(timerHotkeysClaim));

    if (!storedOn) write(proPath(), R"({"hotkeys": false})");
    otherCopy = false;  // that copy ended or was switched off
    retryHotkeysClaim();
    EXPECT_FALSE(window.timerRunning(timerHotkeysClaim));
    EXPECT_EQ(proSettings.Hotkeys, storedOn);
    EXPECT_EQ(proSettings.HotkeysWanted, storedOn) << "the switch shows the stored setting";
    EXPECT_EQ(registered.size(), storedOn ? 2u : 0u);
    EXPECT_EQ(claimed, storedOn);
    applyHotkeys(false);
  }
  EXPECT_TRUE(rec.boxes.empty()) << rec.boxes[0].text;
}
