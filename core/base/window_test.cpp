#include "core/base/window.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "tests/fake_window.h"

TEST(WindowSeam, WithoutASeamNothingReachesAWindow) {
  WindowSeam saved = setWindowSeam({});
  EXPECT_FALSE(postWindowMessage(0x8001, 7));
  repaintWindow();  // nothing to repaint, nothing happens
  setWindowTimer(1, 85);
  killWindowTimer(1);
  std::promise<std::thread::id> ran;
  runBackground([&] { ran.set_value(std::this_thread::get_id()); });
  EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());  // a thread of its own
  setWindowSeam(std::move(saved));
}

TEST(WindowSeam, TheDoubleRecordsAndPutsThePreviousSeamBack) {
  FakeWindow outer;
  {
    FakeWindow inner;
    EXPECT_TRUE(postWindowMessage(0x8002, 3));
    setWindowTimer(2, 85);
    repaintWindow();
    int ran = 0;
    runBackground([&] { ++ran; });
    EXPECT_EQ(ran, 0);  // waits for the test
    inner.runBackgroundTasks();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(inner.takePosted(), (std::vector<std::pair<uint32_t, uintptr_t>>{{0x8002, 3}}));
    EXPECT_TRUE(inner.timerRunning(2));
    EXPECT_EQ(inner.repaints, 1);
  }
  repaintWindow();
  EXPECT_EQ(outer.repaints, 1);
  EXPECT_TRUE(outer.posted.empty());
}

// An exception stops at the task's edge: the task's thread ends normally (its captures are
// freed) and the process goes on; a task with no thread to run on is reported, not thrown.
TEST(WindowSeam, AnExceptionEndsOnlyItsTask) {
  WindowSeam saved = setWindowSeam({});
  auto freed = std::make_shared<std::promise<void>>();
  auto ended = freed->get_future();
  {
    std::shared_ptr<void> captured(nullptr, [freed](void*) { freed->set_value(); });
    EXPECT_TRUE(runBackground([captured] { throw std::bad_alloc(); }));
  }
  EXPECT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);  // only a task that never ends

  WindowSeam noThreads;
  noThreads.runBackground = [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  setWindowSeam(std::move(noThreads));
  EXPECT_FALSE(runBackground([] {}));
  setWindowSeam(std::move(saved));

  FakeWindow inlined(true);
  EXPECT_TRUE(runBackground([] { throw 7; }));
}
