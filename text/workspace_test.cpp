#include "text/workspace.h"

#include <gtest/gtest.h>

#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "text/workspace_test_env.h"
#include "core/base/utf.h"

TEST(WindowLineEnds, Table) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb", "a\rb"},            // a lone CR stays
      {"a\r\r\nb", "a\r\r\nb"},    // CR, then CR LF
      {"\n\n", "\r\n\r\n"},
      {std::string("a\0b\n", 4), "ab\r\n"},
      {std::string("\0\0", 2), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(windowLineEnds(c.in), c.want) << c.in;
}

TEST(CodePointCount, CountsCodePointsNotBytes) {
  EXPECT_EQ(codePointCount(""), 0u);
  EXPECT_EQ(codePointCount("o‘g‘il"), 6u);
  EXPECT_EQ(codePointCount("ўғқҳ"), 4u);
  EXPECT_EQ(codePointCount("😀x"), 2u);
}

// A line end is one character to the user, although the control holds it as CR LF.
TEST(ShownCharacterCount, ALineEndIsOneCharacter) {
  struct Case {
    std::u16string in;
    size_t want;
  } cases[] = {
      {u"", 0},         {u"a\r\nb", 3}, {u"\r\n\r\n", 2}, {u"a\rb", 3},  // a lone CR is one
      {u"a\r\r\nb", 4}, {u"a\nb", 3},   {u"😀x", 2},      {u"o‘g‘il", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(shownCharacterCount(c.in), c.want) << fromUTF16(c.in);

  // Pasted lines with lone line feeds count as typed, not as the control's CR LF makes them.
  std::string pasted;
  for (int i = 0; i < 10800; ++i) pasted += "o‘zbek tili " + std::to_string(i) + "\n";
  EXPECT_EQ(shownCharacterCount(toUTF16(windowLineEnds(pasted))), codePointCount(pasted));
}

TEST_F(WorkspaceTest, TypingWaitsForThePauseThenConvertsOnce) {
  for (const char* k : {"s", "a", "l", "o", "m"}) type(k);
  EXPECT_EQ(textStatus, textStatusWaiting);
  EXPECT_EQ(timers.at(timerTextDebounce), 450u);
  EXPECT_EQ(timerStarts[timerTextDebounce], 5);  // every key restarts the interval
  EXPECT_TRUE(background.empty());               // nothing converts while typing
  EXPECT_EQ(timers.count(timerDraftSave), 1u);
  EXPECT_EQ(timerStarts[timerDraftSave], 1);     // armed once, not restarted

  beginText();
  EXPECT_EQ(timers.count(timerTextDebounce), 0u);
  EXPECT_EQ(textStatus, textStatusConverting);
  EXPECT_TRUE(textBusy);
  ASSERT_EQ(background.size(), 1u);
  settle();
  EXPECT_EQ(output, "салом");
  EXPECT_EQ(textStatus, textStatusDoneSmart);
  EXPECT_FALSE(textBusy);
}

TEST_F(WorkspaceTest, ResultOfAnOlderTextIsDropped) {
  TavrexaMock tavrexa;
  proSettings.Smart = false;
  input = "kitob";
  beginText();
  type(" va daftar");  // a change while the conversion runs
  runBackground();
  EXPECT_EQ(tavrexa.mock.textRequests(), 0);  // the change cancelled its context: nothing was sent
  runUITasks();
  EXPECT_EQ(output, "");                    // the stale (cancelled) result is not shown
  EXPECT_EQ(textStatus, textStatusWaiting);

  beginText();
  settle();
  EXPECT_EQ(output, "китоб ва дафтар");
  EXPECT_EQ(tavrexa.mock.textRequests(), 1);
}

TEST_F(WorkspaceTest, StaleSuccessIsDroppedByTheGenerationAlone) {
  // The context is not looked at: a result that finished just before the change still loses.
  input = "bir";
  beginText();
  runBackground();  // finished, the UI task is queued
  type("a");
  runUITasks();
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, textStatusWaiting);
}

TEST_F(WorkspaceTest, OutputKeepsTheLastResultWhileANewOneIsAwaited) {
  input = "non";
  beginText();
  settle();
  type(" tuz");
  EXPECT_EQ(output, "нон");
  beginText();
  EXPECT_EQ(output, "нон");
  settle();
  EXPECT_EQ(output, "нон туз");
}

TEST_F(WorkspaceTest, TheBackgroundTaskWorksOnItsOwnCopies) {
  input = "Salom";
  beginText();
  textDirection = Direction::CyrToLat;
  proSettings.Rules = {{"Salom", "Хайр", ""}};
  input = "boshqa";
  settle();
  EXPECT_EQ(output, "Салом");
}

TEST_F(WorkspaceTest, BlankInputOnlySaysSo) {
  output = "eski";
  input = " \r\n\t ";
  beginText();
  EXPECT_TRUE(background.empty());
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, textStatusBlank);
  EXPECT_FALSE(textBusy);
}

TEST_F(WorkspaceTest, ServiceFailureEmptiesOutputAndTypingRetries) {
  TavrexaMock tavrexa;
  proSettings.Smart = false;
  tavrexa.mock.textStatus = 500;
  output = "eski";
  input = "matn";
  beginText();
  settle();
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, refusedSentence);
  EXPECT_FALSE(textBusy);
  tavrexa.mock.textStatus = 200;
  type("!");
  beginText();
  settle();
  EXPECT_EQ(output, "матн!");  // the mock's own conversion
  EXPECT_EQ(tavrexa.mock.textRequests(), 2);
  EXPECT_EQ(textStatus, textStatusDone);  // smart mode off: no engine note
}

// A conversion that cannot start (or throws) ends with its reason: the page is not left busy.
TEST_F(WorkspaceTest, AConversionThatCannotRunEndsWithItsReason) {
  output = "eski";
  input = "kitob";
  window.noThreads = true;
  beginText();
  runUITasks();
  EXPECT_FALSE(textBusy);
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, "Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi.");

  window.noThreads = false;
  beginText();
  settle();
  EXPECT_EQ(output, "китоб");
  EXPECT_FALSE(textBusy);
}

TEST_F(WorkspaceTest, CheckModesNeverConvert) {
  checkHooks() = {.input = [this] { return input; }};
  enhancedSettings.SpellToken.clear();
  textMode = "spell";
  timers[timerTextDebounce] = 450;
  output = "eski natija";
  const uint64_t gen = checkGen;
  type("x");
  EXPECT_EQ(timers.count(timerTextDebounce), 0u);
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, textStatusCheckMode);
  EXPECT_EQ(checkGen, gen + 1);  // the check's result is forgotten
  beginText();
  // The check ran instead (and stopped: no spelling token here).
  EXPECT_EQ(textStatus, "Imlo tekshiruvi hozircha mavjud emas.");
  EXPECT_TRUE(background.empty());
}

TEST_F(WorkspaceTest, StopTextCancelsAndDropsTheRunningConversion) {
  input = "uy";
  stopText();  // nothing runs: nothing changes
  EXPECT_EQ(textStatus, textStatusStart);
  beginText();
  const long long gen = textGen;
  stopText();
  EXPECT_EQ(textStatus, textStatusCancelled);
  EXPECT_FALSE(textBusy);
  EXPECT_EQ(textGen, gen + 1);
  settle();
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, textStatusCancelled);
}

TEST_F(WorkspaceTest, RestoringTheDraftSchedulesNothing) {
  restoringDraft = true;
  type("abc");
  EXPECT_EQ(textGen, 0);
  EXPECT_TRUE(timers.empty());
  EXPECT_EQ(textStatus, textStatusStart);
}

TEST_F(WorkspaceTest, DirectionCards) {
  input = "Salom";
  chooseTextDirection(Direction::LatToCyr);  // already selected
  EXPECT_EQ(textGen, 0);
  EXPECT_TRUE(timers.empty());
  chooseTextDirection(Direction::CyrToLat);
  EXPECT_EQ(textDirection, Direction::CyrToLat);
  EXPECT_EQ(timers.at(timerTextDebounce), 450u);
  input = "Салом";
  beginText();
  settle();
  EXPECT_EQ(output, "Salom");
}

TEST_F(WorkspaceTest, PasteClearAndCopy) {
  BoxRecorder rec;
  clipboard = std::string("bir\nikki\0uch", 12);
  pasteText();
  EXPECT_EQ(input, "bir\r\nikkiuch");
  EXPECT_EQ(textStatus, textStatusWaiting);

  clipboardError = std::string(clipboardNoText);
  pasteText();
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0].text, clipboardNoText);
  EXPECT_EQ(input, "bir\r\nikkiuch");

  output = "натижа";
  copyText();
  EXPECT_EQ(clipboard, "натижа");

  clearText();
  EXPECT_EQ(input, "");
  EXPECT_EQ(output, "");
  beginText();
  EXPECT_EQ(textStatus, textStatusBlank);
}

TEST_F(WorkspaceTest, DraftSurvivesARestart) {
  input = "Qish\r\nkeldi";
  textDirection = Direction::CyrToLat;
  textMode = "grammar";
  saveDraft();
  input.clear();
  textDirection = Direction::LatToCyr;
  textMode = "translate";

  restoreDraft();
  EXPECT_EQ(input, "Qish\r\nkeldi");
  EXPECT_EQ(textDirection, Direction::CyrToLat);
  EXPECT_EQ(textMode, "grammar");
  EXPECT_EQ(textStatus, textStatusDraftRestored);
  EXPECT_EQ(textGen, 0);  // the restored text is not converted
  EXPECT_TRUE(timers.empty());
  EXPECT_FALSE(restoringDraft);
}

// A direction the file does not name exactly is no choice: the workspace keeps the one it
// started with (the settings' default), whichever that is.
TEST_F(WorkspaceTest, RestoreDraftEdgeCases) {
  const std::string restored(textStatusDraftRestored), start(textStatusStart);
  struct Case {
    std::string json;
    std::string input;
    std::optional<Direction> dir;  // none: the direction before
    std::string mode, status;
  } cases[] = {
      {R"({"Text":"a\nb","Mode":"translate","Direction":"sideways","At":""})", "a\r\nb", {}, "translate", restored},
      {R"({"Text":"a","Direction":"LATTOCYR"})", "a", {}, "translate", restored},
      {R"({"Text":"a","Direction":""})", "a", {}, "translate", restored},
      {R"({"Text":"a","Direction":1})", "a", {}, "translate", restored},
      {R"({"Text":"a"})", "a", {}, "translate", restored},
      {R"({"Text":"x","Mode":"odd","Direction":"cyrtolat","At":""})", "x", Direction::CyrToLat, "translate", restored},
      {R"({"Text":"x","Direction":"lattocyr"})", "x", Direction::LatToCyr, "translate", restored},
      {R"({"Text":"","Mode":"spell","Direction":"cyrtolat","At":""})", "", {}, "translate", start},
      {"not json", "", {}, "translate", start},
  };
  for (const auto& c : cases)
    for (Direction before : {Direction::LatToCyr, Direction::CyrToLat}) {
      write(enhancedPath(draftFileName), c.json);
      input.clear();
      textDirection = before;
      textMode = "translate";
      textStatus = start;
      restoreDraft();
      EXPECT_EQ(input, c.input) << c.json;
      EXPECT_EQ(textDirection, c.dir.value_or(before)) << c.json << " from " << codeOf(before);
      EXPECT_EQ(textMode, c.mode) << c.json;
      EXPECT_EQ(textStatus, c.status) << c.json;
    }
}

TEST_F(WorkspaceTest, FailedDraftSaveSaysSoInTheStatus) {
  // A folder where the file should be: the move over it fails.
  std::filesystem::create_directories(toPath(enhancedPath(draftFileName)) / "x");
  input = "matn";
  saveDraft();
  EXPECT_TRUE(textStatus.starts_with(textStatusDraftFailed)) << textStatus;
  EXPECT_GT(textStatus.size(), textStatusDraftFailed.size());
}

TEST_F(WorkspaceTest, WithTheServiceUnsetTheStatusSaysSo) {
  proSettings.Smart = false;
  setEndpointOverrides({{"tavrexa.site_root", ""}});
  input = "salom";
  beginText();
  settle();
  EXPECT_EQ(output, "");
  EXPECT_EQ(textStatus, notConfiguredSentence);
  setEndpointOverrides({});
}
