// The UI task queue with the test double of the main window as its message queue.
#include "core/base/uitask.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/fake_window.h"

TEST(UITask, TasksRunInPostingOrderOnThePumpingThread) {
  FakeWindow q;
  size_t before = uiTasks.size();
  std::vector<std::string> ran;
  std::thread::id ui = std::this_thread::get_id();
  std::thread worker([&] {
    postUITask([&] { ran.push_back(std::this_thread::get_id() == ui ? "first" : "wrong thread"); });
    postUITask([&] { ran.push_back("second"); });
  });
  worker.join();
  EXPECT_TRUE(ran.empty());  // nothing runs until the UI thread takes the messages
  q.runUITasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(uiTasks.size(), before);
}

TEST(UITask, NumbersAreNeverReusedAndUnknownOnesDoNothing) {
  FakeWindow q;
  int runs = 0;
  postUITask([&] { ++runs; });
  uintptr_t n;
  {
    std::lock_guard lock(uiTaskMu);
    n = uiTaskSeq;
  }
  runUITask(n + 1000);  // no such task
  EXPECT_EQ(runs, 0);
  q.runUITasks();
  EXPECT_EQ(runs, 1);
  runUITask(n);  // already taken: nothing again
  EXPECT_EQ(runs, 1);
  postUITask([&] { ++runs; });
  {
    std::lock_guard lock(uiTaskMu);
    EXPECT_EQ(uiTaskSeq, n + 1);
  }
  q.runUITasks();
  EXPECT_EQ(runs, 2);
}

TEST(UITask, AFailedPostLeavesTheTaskStored) {
  FakeWindow q;
  q.acceptPosts = false;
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
