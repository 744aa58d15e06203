#include "core/base/window.h"

#include <gtest/gtest.h>

#include <future>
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
