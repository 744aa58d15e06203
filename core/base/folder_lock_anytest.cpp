#include "core/base/folder_lock.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "tests/test_env.h"

using namespace std::chrono_literals;

// Another thread stands for another process: on Windows a mutex is its owner thread's.
TEST(FolderLock, OneHolderAtATimeAndTheNextTakesItWhenItGoes) {
  TempDir dir, other;
  std::optional<FolderLock> held;
  {
    auto first = FolderLock::acquire(dir.path(), 0ms);
    ASSERT_TRUE(first) << first.error().message();
    held.emplace(std::move(*first));
  }
  std::thread([&] {
    auto second = FolderLock::acquire(dir.path(), 0ms);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), folderLockBusy);
    EXPECT_TRUE(FolderLock::acquire(other.path(), 0ms)) << "another folder's lock is another lock";
  }).join();

  // A taker that waits gets the lock once the holder lets it go, whenever that is.
  bool took = false;
  std::thread waiter([&] { took = FolderLock::acquire(dir.path(), 60s).has_value(); });
  held.reset();
  waiter.join();
  EXPECT_TRUE(took);
  EXPECT_TRUE(FolderLock::acquire(dir.path(), 0ms)) << "and let it go again";
}
