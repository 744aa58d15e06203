#include "core/shared/integration_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/uitask.h"
#include "core/base/window.h"
#include "tests/fake_window.h"

// Changes run in the order asked, off the caller's thread, one at a time; each end comes on the
// UI thread (the posted UI tasks), in the same order, with its change's result.
TEST(IntegrationQueue, ChangesRunInTurnAndEndOnTheUIThread) {
  FakeWindow window;
  std::vector<std::string> seen;
  auto change = [&](std::string name, bool ok) {
    queueIntegrationChange(
        [&seen, name, ok]() -> Status {
          seen.push_back("run " + name);
          if (name == "b") queueIntegrationChange([&seen] { seen.push_back("run c"); return Status(); }, nullptr);
          if (!ok) return fail(name + " failed");
          return {};
        },
        [&seen, name](const Status& s) { seen.push_back("end " + name + (s ? "" : ": " + s.error().message())); });
  };
  change("a", true);
  change("b", false);
  EXPECT_TRUE(seen.empty()) << "nothing runs on the caller's thread";
  window.runBackgroundTasks();
  EXPECT_EQ(seen, (std::vector<std::string>{"run a", "run b", "run c"})) << "one thread runs the queue in turn";
  window.runUITasks();
  EXPECT_EQ(seen.back(), "end b: b failed");
  EXPECT_EQ(seen[3], "end a");

  // A change that throws ends as a failure, and the queue goes on taking changes.
  seen.clear();
  queueIntegrationChange([]() -> Status { throw std::runtime_error("x"); }, [&](const Status& s) {
    seen.push_back(s ? "ok" : "failed");
  });
  change("d", true);
  window.settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"run d", "failed", "end d"}));
}

// Without a thread to be had the change runs at once on the caller's thread; its end still
// comes through the UI task queue.
TEST(IntegrationQueue, NoThreadRunsTheChangeAtOnce) {
  FakeWindow window;
  WindowSeam noThreads = setWindowSeam({});
  WindowSeam s = noThreads;
  s.runBackground = [](std::function<void()>) { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); };
  setWindowSeam(s);
  bool ran = false, ended = false;
  queueIntegrationChange([&] { ran = true; return Status(); }, [&](const Status&) { ended = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ended);
  setWindowSeam(noThreads);  // the fake window's seam again
  window.runUITasks();
  EXPECT_TRUE(ended);
}

// With the lock that the copies share, each change and its end on the UI thread hold it: the
// lock is let go only after the end has run (another copy reads the switch the end stored).
TEST(IntegrationQueue, AChangeAndItsEndHoldTheSharedLock) {
  FakeWindow window;
  std::atomic<int> held{0};
  std::vector<std::string> seen;  // under the order the lock gives
  integrationLock() = [&](std::chrono::milliseconds) -> Result<std::function<void()>> {
    ++held;
    seen.push_back("take");
    return std::function<void()>([&] {
      seen.push_back("let go");
      --held;
    });
  };
  for (const char* name : {"a", "b"})
    queueIntegrationChange([&, name] { seen.push_back(std::string("run ") + name); return Status(); },
                           [&, name](const Status&) {
                             seen.push_back(std::string("end ") + name + (held == 1 ? " held" : " free"));
                           });
  // The queue's thread, while this one is the UI thread.
  std::atomic<bool> drained{false};
  std::thread queueThread([&] {
    window.runBackgroundTasks();
    drained = true;
  });
  while (!drained) {
    window.runUITasks();
    std::this_thread::yield();
  }
  queueThread.join();
  integrationLock() = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"take", "run a", "end a held", "let go", "take", "run b", "end b held",
                                            "let go"}));
}

// A lock that another process held for the whole wait: the change does not run, and its end
// gets the lock's error. The queue's thread waits the long bound, the UI thread (no thread to be
// had) the short one; after a wait in vain the next change only tries, until one takes the lock.
TEST(IntegrationQueue, ALockHeldAllTheWaitEndsTheChangeWithItsError) {
  using std::chrono::milliseconds;
  FakeWindow window;
  bool free = false;
  std::vector<milliseconds> waits;
  integrationLock() = [&](milliseconds wait) -> Result<std::function<void()>> {
    waits.push_back(wait);
    if (free) return std::function<void()>([] {});
    return fail(std::string(integrationLockBusy), ErrorKind::TimedOut);
  };
  int runs = 0;
  std::vector<Status> ends;
  auto queueOne = [&](bool threads, bool lockFree) {
    window.noThreads = !threads;
    free = lockFree;
    queueIntegrationChange([&] { ++runs; return Status(); }, [&](const Status& s) { ends.push_back(s); });
    if (threads) window.runBackgroundTasks();  // the end is not waited for: no thread of the test runs it
    window.runUITasks();
  };
  queueOne(true, false);
  queueOne(true, false);
  queueOne(false, true);
  queueOne(false, false);
  queueOne(false, true);
  integrationLock() = nullptr;
  EXPECT_EQ(waits, (std::vector<milliseconds>{integrationLockWait, milliseconds(0), milliseconds(0),
                                              integrationLockWaitOnUIThread, milliseconds(0)}));
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(ends.size(), 5u);
  for (size_t i : {0, 1, 3}) {
    ASSERT_FALSE(ends[i]) << i;
    EXPECT_EQ(ends[i].error().message(), integrationLockBusy);
    EXPECT_TRUE(ends[i].error().is(ErrorKind::TimedOut));
  }
  EXPECT_TRUE(ends[2] && ends[4]);
}
