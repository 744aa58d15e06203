// Two running copies over one text-draft.json: this test process is one copy's text workspace,
// a settings_copy_standin process (tests/standins/) the other's. The other copy starts (reads
// the draft), this one closes, then the other closes: as when a file is converted through an
// Explorer verb while the window holds the user's text.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/base/process.h"
#include "core/shared/settings_test_env.h"
#include "text/workspace.h"

using namespace std::chrono_literals;

namespace {

class DraftCopies : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    textMode = "translate";
    textDirection = Direction::LatToCyr;
    draftTimerArmed = false;
    textHooks().inputText = [this] { return input_; };
    textHooks().setInput = [this](std::string_view t) { input_ = windowLineEnds(t); };
  }
  void TearDown() override {
    textHooks() = TextHooks{};
    SettingsFolderTest::TearDown();
  }
  void type(std::string_view text) {
    textHooks().setInput(text);
    scheduleText();
  }
  // Until the file is there or the other copy has ended without it, however long its start took.
  static bool waitFor(const std::string& file, const std::atomic<bool>& otherEnded) {
    while (!std::filesystem::exists(toPath(file)))
      if (otherEnded) return std::filesystem::exists(toPath(file));
      else std::this_thread::sleep_for(1ms);
    return true;
  }
  std::string input_;
};

}  // namespace

TEST_F(DraftCopies, OnlyACopyThatChangedItsDraftWritesItAndTheNewerChangeStays) {
  struct Case {
    const char* what;
    const char* savedBefore;  // this copy's draft written (by the timer) before the other starts
    const char* other;        // what the other copy types, "-" nothing
    int when;                 // 0: at its start, 1: after this copy closed
    const char* want;
  } cases[] = {
      {"the other copy starts before the first draft save and touches nothing", nullptr, "-", 0, "Qish keldi"},
      {"the other copy read an older draft and touches nothing", "Qish", "-", 0, "Qish keldi"},
      {"the other copy types after this one closed", "Qish", "Bahor", 1, "Bahor"},
      {"the other copy typed before this one's last change", "Qish", "Bahor", 0, "Qish keldi"},
  };
  const std::string draft = enhancedPath(draftFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(toPath(draft));
    const std::string ready = dir_.file("ready"), go = dir_.file("go");
    std::filesystem::remove(toPath(ready));
    std::filesystem::remove(toPath(go));
    input_.clear();
    restoreDraft();  // this copy's start
    if (c.savedBefore) {
      type(c.savedBefore);
      saveDraft();
    }
    type("Qish keldi");
    Result<ProcessResult> other;
    std::atomic<bool> otherEnded{false};
    std::thread t([&] {
      other = runProcess({programPath("settings_copy_standin"), {"draft", c.other, std::to_string(c.when), ready, go}, 60s});
      otherEnded = true;
    });
    if (!waitFor(ready, otherEnded)) {
      t.join();
      FAIL() << "the other copy ended before it was ready: " << (other ? other->Output : other.error().message());
    }
    // Apart by more than the few milliseconds that a file's time may lag the clock.
    std::this_thread::sleep_for(100ms);
    saveDraft();  // this copy closes
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(writeFile(go, "go"));
    t.join();
    ASSERT_TRUE(other) << other.error().message();
    EXPECT_EQ(other->ExitCode, 0) << other->Output;
    const std::optional<TextDraft> kept = readDraft(draft);
    EXPECT_EQ(kept ? kept->Text : "<none>", c.want);
  }
}
