#pragma once
// Test fixture of the text workspace and the clipboard: their hooks point at plain values (two
// text boxes, a clipboard), the window is the test double, whose background tasks and posted
// UI tasks wait until the test runs them, so a test runs every step by hand; with the smart
// switch off the conversions go to the Tavrexa text service, which TavrexaMock stands in for.
// Native tests only.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/endpoints.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings_test_env.h"
#include "tests/fake_window.h"
#include "tests/mock_docservices.h"
#include "text/check.h"
#include "text/clipboard.h"
#include "text/docservice.h"
#include "text/workspace.h"

class WorkspaceTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    textMode = "translate";
    textDirection = Direction::LatToCyr;
    textStatus = std::string(textStatusStart);
    textGen = 0;
    textBusy = false;
    textCancel = nullptr;
    restoringDraft = false;
    draftTimerArmed = false;
    clipboardBusy = false;
    clipboardSeq = 0;

    TextHooks& s = textHooks();
    s.inputText = [this] { return input; };
    s.outputText = [this] { return output; };
    s.setInput = [this](std::string_view t) { input = windowLineEnds(t); };
    s.setOutput = [this](std::string_view t) { output = windowLineEnds(t); };

    ClipboardHooks& c = clipboardHooks();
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
  }
  void TearDown() override {
    textHooks() = TextHooks{};
    clipboardHooks() = ClipboardHooks{};
    checkHooks() = {};
    SettingsFolderTest::TearDown();
  }

  // Runs the queued background tasks, then the UI tasks they posted, in order.
  void runBackground() { window.runBackgroundTasks(); }
  void runUITasks() { window.runUITasks(); }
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
  FakeWindow window;
  std::map<uintptr_t, unsigned>& timers = window.timers;
  std::map<uintptr_t, int>& timerStarts = window.timerStarts;
  std::vector<std::function<void()>>& background = window.background;
  std::map<int, bool> registered;
  std::map<int, bool> takenByOthers;
};

// The Tavrexa text service on loopback while it lives: the endpoint settings and the client's
// trust point at the mock.
struct TavrexaMock {
  TavrexaMock() {
    mock.configureEndpoints();
    setDocServiceCAFile(mock.http().caFile());
  }
  ~TavrexaMock() {
    setEndpointOverrides({});
    setDocServiceCAFile("");
    EXPECT_TRUE(mock.problems().empty()) << ::testing::PrintToString(mock.problems());
  }
  DocServicesMock mock{MockHttpServer::tlsAvailable()};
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
