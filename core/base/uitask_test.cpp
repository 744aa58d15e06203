// The UI task queue with a stand-in for the window message queue.
#include "core/base/uitask.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace {

// Plays the main window's message queue: posted numbers wait here until pumped.
struct FakeQueue {
  std::mutex mu;
  std::deque<uintptr_t> posted;
  bool accept{true};
  FakeQueue() {
    setUITaskPoster([this](uintptr_t n) {
      std::lock_guard lock(mu);
      if (accept) posted.push_back(n);
      return accept;
    });
  }
  ~FakeQueue() { setUITaskPoster({}); }
  void pump() {
    for (;;) {
      uintptr_t n;
      {
        std::lock_guard lock(mu);
        if (posted.empty()) return;
        n = posted.front();
        posted.pop_front();
      }
      runUITask(n);
    }
  }
};

}  // namespace

TEST(UITask, TasksRunInPostingOrderOnThePumpingThread) {
  FakeQueue q;
  size_t before = uiTasks.size();
  std::vector<std::string> ran;
  std::thread::id ui = std::this_thread::get_id();
  std::thread worker([&] {
    postUITask([&] { ran.push_back(std::this_thread::get_id() == ui ? "first" : "wrong thread"); });
    postUITask([&] { ran.push_back("second"); });
  });
  worker.join();
  EXPECT_TRUE(ran.empty());  // nothing runs until the UI thread takes the messages
  q.pump();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(uiTasks.size(), before);
}

TEST(UITask, NumbersAreNeverReusedAndUnknownOnesDoNothing) {
  FakeQueue q;
  int runs = 0;
  postUITask([&] { ++runs; });
  uintptr_t n;
  {
    std::lock_guard lock(uiTaskMu);
    n = uiTaskSeq;
  }
  runUITask(n + 1000);  // no such task
  EXPECT_EQ(runs, 0);
  q.pump();
  EXPECT_EQ(runs, 1);
  runUITask(n);  // already taken: nothing again
  EXPECT_EQ(runs, 1);
  postUITask([&] { ++runs; });
  {
    std::lock_guard lock(uiTaskMu);
    EXPECT_EQ(uiTaskSeq, n + 1);
  }
  q.pump();
  EXPECT_EQ(runs, 2);
}

TEST(UITask, AFailedPostLeavesTheTaskStored) {
  FakeQueue q;
  q.accept = false;
  size_t before = uiTasks.size();
  postUITask([] {});
  EXPECT_EQ(uiTasks.size(), before + 1);
  uintptr_t n;
  {
    std::lock_guard lock(uiTaskMu);
    n = uiTaskSeq;
  }
  runUITask(n);  // a late message would still find it
  EXPECT_EQ(uiTasks.size(), before);
}
