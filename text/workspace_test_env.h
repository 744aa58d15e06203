#pragma once
// Test fixture of the text workspace and the clipboard: both surfaces point at plain values
// (two text boxes, the timers, a clipboard, a queue of background tasks) and UI tasks are
// collected instead of posted, so a test runs every step by hand. Native tests only.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/settings_test_env.h"
#include "core/base/uitask.h"
#include "text/clipboard.h"
#include "text/workspace.h"

class WorkspaceTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    textMode = "translate";
    textDirection = "lattocyr";
    textStatus = std::string(textStatusStart);
    textGen = 0;
    textBusy = false;
    textCancel = nullptr;
    restoringDraft = false;
    draftTimerArmed = false;
    clipboardBusy = false;
    clipboardSeq = 0;
    textService = nullptr;

    TextSurface& s = textSurface();
    s.inputText = [this] { return input; };
    s.outputText = [this] { return output; };
    s.setInput = [this](std::string_view t) { input = windowLineEnds(t); };
    s.setOutput = [this](std::string_view t) { output = windowLineEnds(t); };
    s.setTimer = [this](uintptr_t id, unsigned ms) {
      timers[id] = ms;
      ++timerStarts[id];
    };
    s.killTimer = [this](uintptr_t id) { timers.erase(id); };
    s.repaint = [this] { ++repaints; };
    s.runBackground = [this](std::function<void()> f) { background.push_back(std::move(f)); };
    s.translate = [this](std::stop_token ctx, std::string_view text, std::string_view dir, bool smart, bool links,
                         bool caps, const std::vector<Exception>& rules) {
      tokens.push_back(ctx);
      return localTranslate(ctx, text, dir, smart, links, caps, rules);
    };
    s.invalidateCheck = nullptr;
    s.startCheck = nullptr;

    ClipboardSurface& c = clipboardSurface();
    c.read = [this]() -> Result<std::string> {
      if (clipboardError) return fail(*clipboardError);
      return clipboard;
    };
    c.write = [this](std::string_view t) -> Status {
      clipboard = std::string(t);
      ++sequence;
      return {};
    };
    c.sequenceNumber = [this] { return sequence; };
    c.beep = [this] { ++beeps; };
    c.registerHotkey = [this](int id, unsigned, unsigned) {
      if (takenByOthers.count(id)) return false;
      registered[id] = true;
      return true;
    };
    c.unregisterHotkey = [this](int id) { registered.erase(id); };
    c.runBackground = s.runBackground;
    c.translate = s.translate;

    setUITaskPoster([this](uintptr_t n) {
      posted.push_back(n);
      return true;
    });
  }
  void TearDown() override {
    setUITaskPoster(nullptr);
    textSurface() = TextSurface{};
    clipboardSurface() = ClipboardSurface{};
    SettingsFolderTest::TearDown();
  }

  // Runs the queued background tasks, then the UI tasks they posted, in order.
  void runBackground() {
    while (!background.empty()) {
      auto f = std::move(background.front());
      background.pop_front();
      f();
    }
  }
  void runUITasks() {
    auto numbers = std::move(posted);
    posted.clear();
    for (uintptr_t n : numbers) runUITask(n);
  }
  void settle() {
    runBackground();
    runUITasks();
  }
  // One keystroke: the input changes and the control notifies.
  void type(std::string_view more) {
    input += more;
    scheduleText();
  }

  std::string input, output, clipboard;
  std::optional<std::string> clipboardError;
  uint32_t sequence{1};
  int beeps{0};
  int repaints{0};
  std::map<uintptr_t, unsigned> timers;
  std::map<uintptr_t, int> timerStarts;
  std::deque<std::function<void()>> background;
  std::vector<uintptr_t> posted;
  std::vector<std::stop_token> tokens;
  std::map<int, bool> registered;
  std::map<int, bool> takenByOthers;
};

// Collects the message boxes shown while it lives.
struct BoxRecorder {
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam{DialogSeam{
      .messageBox =
          [this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return 1;
          },
  }};
};
